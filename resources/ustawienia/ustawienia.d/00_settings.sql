-- Settings of the program, one row per key. A missing key reads as 0.
create table `settings`( name TEXT, text_value TEXT, int_value INTEGER );
insert into `settings`(name, int_value) values('import_alert', 1);
insert into `settings`(name, int_value) values('create_school_data_template', 1);
insert into `settings`(name, int_value) values('strike_empty_fields', 0);
insert into `settings`(name, int_value) values('print_without_dots', 0);
insert into `settings`(name, int_value) values('word_wrap', 0);
