#pragma once
// What the scripted server reads in the text of a batch: the statements it
// answers by itself (USE, the transaction statements, SET TEXTSIZE, SELECT
// @@TRANCOUNT), the statements that change the session among others, and the
// command each statement reports in its DONE token.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdstest::sql {

// Runs of white space as one blank, leading and trailing blanks and final
// ';' dropped: the form in which rules and statements are compared.
std::string normalize(std::string_view s);

// A statement the server understands without a script.
struct BuiltIn {
    enum class Kind { Use, Begin, Commit, Rollback, TranCount, TextSize, XactAbort };
    Kind kind = Kind::Use;
    std::string database;  // Use: the name, without brackets or quotes
    bool guarded = false;  // Commit / Rollback under "IF @@TRANCOUNT > 0"
    long long value = 0;   // TextSize: the number as written; XactAbort: 1 for ON, 0 for OFF
    // Use, among the other statements of a batch (sessionStatements): the
    // statements before it that answer with a result or a row count (SELECT,
    // INSERT, UPDATE, DELETE, EXEC), so that its notice goes out after theirs.
    std::size_t after = 0;
    // Use inside the text an EXEC runs ("EXEC ('use x')", "EXEC sp_executesql
    // N'use x'"): as on SQL Server, the database is x until that EXEC ends
    // and then the one before it again.
    bool inExec = false;
};

// The statements of a batch made only of statements the server understands
// (separated by blanks or ';'); nullopt when anything else is in it.
std::optional<std::vector<BuiltIn>> builtInBatch(std::string_view batch);

// The statements that change the session (Use, Begin, Commit, Rollback,
// TextSize, XactAbort) among the other statements of a batch, in order: only
// statements of the batch itself, not words in a comment, a string or a
// quoted name, nor the body of a procedure, function or trigger the batch
// makes. The USE statements of the text of an EXEC are among them (inExec).
std::vector<BuiltIn> sessionStatements(std::string_view batch);

// Whether the batch makes (CREATE or ALTER) a procedure, function or trigger
// whose body holds a USE statement, which SQL Server refuses (error 154).
bool useInModule(std::string_view batch);

// Whether an error is one SQL Server reports before any statement of the
// batch runs, when it parses and compiles the batch: a syntax error (102,
// 105, 156, 170), a statement out of place (111, 154), a USE of a database
// that does not exist (911). The batch then changes nothing.
bool refusedWhole(int number);

// SQL Server 2000's text of error 911, a USE of a database that does not exist.
std::string noDatabaseText(const std::string& name);

// Whether a batch is one call of a procedure: "EXEC <name> ..." (not
// EXEC of a string), or a system procedure named first ("sp_helplogins 'x'").
bool procedureCall(std::string_view batch);

// The command codes SQL Server puts in the DONE token of a statement.
namespace cmd {
constexpr std::uint16_t None = 0, Select = 0xC1, Insert = 0xC3, Delete = 0xC4, Update = 0xC5, CreateTable = 0xC6,
                        DropTable = 0xC7, CreateIndex = 0xC8, DropIndex = 0xC9, CreateDatabase = 0xCB,
                        DropDatabase = 0xCC, CreateView = 0xCF, DropView = 0xD0, Execute = 0xE0;
}

// The command of each statement of a batch that has one of the codes above,
// in order (a SELECT inside parentheses or after INSERT is part of the
// statement around it).
std::vector<std::uint16_t> statementCommands(std::string_view batch);

}  // namespace tdstest::sql
