/*!40101 SET NAMES utf8mb4 */;
/*M!100100 SET x = 1; SET y = 2 */;