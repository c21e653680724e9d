-- The largest installer the update download accepts, in MB; an answer that
-- announces more is refused before a byte of it is written. A missing key or
-- a value below 1 means 512.
insert into `settings`(name, int_value) values('update_installer_limit_mb', 512);
