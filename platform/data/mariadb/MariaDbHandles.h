#pragma once
#include <mysql.h>

#include <memory>

// Connector/C's handles, each with the call that frees it.
struct TMysqlClose {
    void operator()(MYSQL* mysql) const { mysql_close(mysql); }
};
using TMysqlHandle = std::unique_ptr<MYSQL, TMysqlClose>;

struct TMysqlFreeResult {
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using TMysqlResult = std::unique_ptr<MYSQL_RES, TMysqlFreeResult>;
