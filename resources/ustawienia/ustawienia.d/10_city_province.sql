-- Town and province names typed into the learner form, offered again later.
create table `city`( name TEXT );
create table `province`( name TEXT );
