select 'open string;
select 2