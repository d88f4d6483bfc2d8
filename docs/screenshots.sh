#!/usr/bin/env bash
# Takes the README's pictures with the real program on a virtual screen of the window's size:
# a join over a small Slovenian database opened with "Open" (the result), then the "Query" page
# with the editor and the history. Run as: xvfb-run -a -s '-screen 0 485x416x24 -nolisten tcp'
# docs/screenshots.sh build/app/vedrun docs
set -euo pipefail
program=$1
out=$(cd "$2" && pwd)
source "$(dirname "$0")/../tests/e2e/session.sh"
printf '[KRAJI]\nDRIVER = SQLITE\nPATH = kraji.sqlite\n' > "$HOME/.config/vedrun/aliases.ini"
sqlite3 "$HOME/.config/vedrun/kraji.sqlite" <<'SQL'
create table kraj(id integer primary key, ime text, posta integer);
create table oseba(id integer primary key, ime text, priimek text, kraj_id integer references kraj,
                   placa real, opomba text);
insert into kraj values (1, 'Ljubljana', 1000), (2, 'Škofja Loka', 4220), (3, 'Črnomelj', 8340),
  (4, 'Žalec', 3310), (5, 'Murska Sobota', 9000);
insert into oseba values
  (1, 'Žiga', 'Čuk', 3, 2150.5, 'vodja skladišča'), (2, 'Špela', 'Košir', 2, 1890.0, null),
  (3, 'Matej', 'Žagar', 1, 2430.75, 'nočna izmena'), (4, 'Nataša', 'Šušteršič', 4, 1720.0, ''),
  (5, 'Jože', 'Horvat', 5, 2010.25, 'terenski delavec'), (6, 'Ana', 'Kovačič', 1, 2675.0, 'računovodstvo'),
  (7, 'Tadej', 'Hribar', 2, 1955.4, null), (8, 'Mojca', 'Petrič', 3, 2210.0, 'prodaja');
SQL


"$program" & pid=$!
main=$(window 'Podatkovna baza')
editor=(200 150) open=(347 394) zapri=(427 393) querytab=(25 370) page=200x100+250+8
xdotool windowfocus --sync "$main"
click "${editor[@]}"
xdotool type --delay 10 'select o.priimek, o.ime, k.ime as kraj, k.posta, o.placa, o.opomba'
xdotool key Return
xdotool type --delay 10 'from oseba o join kraj k on k.id = o.kraj_id'
xdotool key Return
xdotool type --delay 10 'order by o.priimek'
query=$(picture "$main" "$page")
click "${open[@]}"
prompt=$(window 'Database connection')
xdotool windowfocus --sync "$prompt"
xdotool type --delay 20 'KRAJI'
xdotool key Return
gone 'Database connection'
within 10 changed "$main" "$query" "$page" || fail "the result did not show"
import -window root "$out/result.png"
result=$(picture "$main" "$page")
click "${querytab[@]}"
within 10 changed "$main" "$result" "$page" || fail "the Query page did not come back"
import -window root "$out/editor.png"
click "${zapri[@]}"
wait "$pid"
pid=
