#pragma once
#include <string>
#include <vector>

class TDatabase;

// Resolves database names to database components, without regard to case. Databases register
// themselves while they carry a name; the session owns none of them.
class TSession {
public:
    explicit TSession(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    TDatabase* FindDatabase(const std::string& databaseName) const;
    // The database of that name, opened if it was closed; raises when no database has the name.
    TDatabase& OpenDatabase(const std::string& databaseName);

    void Register(TDatabase* database);
    void Unregister(TDatabase* database);

private:
    std::string name_;
    std::vector<TDatabase*> databases_;
};

// The layer's default session, "Default".
TSession& Session();
