/*M!999999\- enable the sandbox mode */
DELIMITER ;;
create trigger t before insert on a for each row begin set new.x = 1; end ;;
DELIMITER ;
select \N;
source x.sql
