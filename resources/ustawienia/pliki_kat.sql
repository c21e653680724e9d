-- Catalogue of what the program installs into the user's data folder at every
-- start. `dir`: folders to create, parents first. `files`: files copied from the
-- program folder to the same place in the data folder; `update` 0 installs the
-- file once and then leaves it to the user, any other value replaces it at
-- every start.
create table `dir`( name TEXT );
insert into `dir`(name) values('ustawienia');
insert into `dir`(name) values('backup');
insert into `dir`(name) values('aktualizacja');
insert into `dir`(name) values('grafika');

create table `files`( name TEXT, `update` INTEGER );
insert into `files`(name, `update`) values('ustawienia/ustawienia.sqset', 0);
insert into `files`(name, `update`) values('ustawienia/wel_kalibracja.sqset', 0);
insert into `files`(name, `update`) values('grafika/wel1_prw.bmp', 1);
