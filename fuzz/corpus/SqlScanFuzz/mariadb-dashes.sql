select 5--1
;select 6