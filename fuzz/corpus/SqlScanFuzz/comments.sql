-- a comment; here
select 1 /* a /* nested */ comment; */
