create table t(x);
GO
insert into t values (1)
  go 3 -- thrice
select 1 go
GO 0
