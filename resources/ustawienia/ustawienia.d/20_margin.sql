-- Margin sets of the print dialog: the two page rectangles in whole
-- millimetres from the sheet's edges. The first set is applied when the
-- dialog opens.
create table `margin`( name TEXT, Page1X1 INTEGER, Page1Y1 INTEGER, Page1X2 INTEGER, Page1Y2 INTEGER, Page2X1 INTEGER, Page2Y1 INTEGER, Page2X2 INTEGER, Page2Y2 INTEGER );
insert into `margin`(`name`, `Page1X1`, `Page1Y1`, `Page1X2`, `Page1Y2`, `Page2X1`, `Page2Y1`, `Page2X2`, `Page2Y2`) values('Domyślne A4', '0', '0', '210', '297', '0', '0', '210', '297');
insert into `margin`(`name`, `Page1X1`, `Page1Y1`, `Page1X2`, `Page1Y2`, `Page2X1`, `Page2Y1`, `Page2X2`, `Page2Y2`) values('Drukarka z marginesem 5 mm', '5', '5', '205', '292', '5', '5', '205', '292');
insert into `margin`(`name`, `Page1X1`, `Page1Y1`, `Page1X2`, `Page1Y2`, `Page2X1`, `Page2Y1`, `Page2X2`, `Page2Y2`) values('Przesunięcie w dół o 3 mm', '0', '3', '210', '300', '0', '3', '210', '300');
