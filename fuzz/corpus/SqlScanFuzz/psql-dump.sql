--
\restrict K1
SET x = 1;
COPY public.t (a, b) FROM stdin;
1	x
\N	\.
\.
select 1;
\unrestrict K1
\connect db
