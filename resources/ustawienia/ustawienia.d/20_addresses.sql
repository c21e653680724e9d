-- Addresses the help menu opens; empty disables the command.
insert into `settings`(name, text_value) values('contact_page_url', '');
insert into `settings`(name, text_value) values('other_product_url', '');
insert into `settings`(name, text_value) values('support_mail', '');
-- Base address of the update server ("https://host:port"); empty: no update check.
insert into `settings`(name, text_value) values('update_server_url', '');
