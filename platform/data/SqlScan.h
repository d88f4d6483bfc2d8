#pragma once
#include <string>
#include <vector>

// What the layer sees in an SQL text before handing it to the engine.
struct TSqlScan {
    // Whether anything but blanks, comments and semicolons is there.
    bool HasStatement = false;
    // Parameter names in order of appearance: outside quoted text ('…', "…", $tag$…$tag$) and
    // comments
    // (-- …, /* … */), a colon followed by a name character starts one; "::" is no marker.
    std::vector<std::string> Params;
};

TSqlScan ScanSql(const std::string& sql);
