#include "tdssql.h"

#include "tdswire.h"

#include <algorithm>
#include <cctype>
#include <locale>
#include <stdexcept>
#include <map>
#include <set>

namespace tdstest::sql {

namespace {

struct Token {
    enum class Kind { Word, Quoted, String, Punct };
    Kind kind = Kind::Word;
    std::string text;   // a quoted name without its quotes
    std::string upper;  // words in capitals, for keywords
    int depth = 0;      // parentheses around the token
    std::size_t pos = 0;  // where it begins in the batch
};

bool wordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '@' || c == '#' || c == '$' || c >= 0x80; }

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Words, quoted names, string literals and single punctuation characters;
// blanks and comments dropped.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    int depth = 0;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const unsigned char c = s[i];
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            int nested = 0;
            do {
                if (s.compare(i, 2, "/*") == 0) {
                    ++nested;
                    i += 2;
                } else if (s.compare(i, 2, "*/") == 0) {
                    --nested;
                    i += 2;
                } else {
                    ++i;
                }
            } while (i < n && nested > 0);
        } else if (c == '\'' || c == '[' || c == '"' || ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'')) {
            Token t;
            t.pos = i;
            if (c == 'N' || c == 'n') ++i;  // N'...': a Unicode string
            const char close = s[i] == '[' ? ']' : s[i];
            t.kind = s[i] == '\'' ? Token::Kind::String : Token::Kind::Quoted;
            t.depth = depth;
            ++i;
            while (i < n) {
                if (s[i] == close) {
                    if (i + 1 < n && s[i + 1] == close) {
                        t.text.push_back(close);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text.push_back(s[i++]);
            }
            t.upper = upper(t.text);
            out.push_back(std::move(t));
        } else if (wordChar(c)) {
            Token t;
            t.pos = i;
            t.depth = depth;
            while (i < n && wordChar(static_cast<unsigned char>(s[i]))) t.text.push_back(s[i++]);
            t.upper = upper(t.text);
            out.push_back(std::move(t));
        } else {
            if (c == ')') depth = std::max(0, depth - 1);
            Token t;
            t.pos = i;
            t.kind = Token::Kind::Punct;
            t.text = std::string(1, static_cast<char>(c));
            t.upper = t.text;
            t.depth = depth;
            out.push_back(std::move(t));
            if (c == '(') ++depth;
            ++i;
        }
    }
    return out;
}

// Words that begin a statement, and so cannot be the name of a transaction.
const std::set<std::string>& statementWords() {
    static const std::set<std::string> words = {
        "ALTER",  "BEGIN", "BREAK",   "COMMIT", "CONTINUE", "CREATE", "DBCC",    "DECLARE", "DELETE", "DENY",
        "DROP",   "ELSE",  "END",     "EXEC",   "EXECUTE",  "FETCH",  "GO",      "GOTO",    "GRANT",  "IF",
        "INSERT", "KILL",  "MERGE",   "OPEN",   "PRINT",    "RAISERROR", "RETURN", "REVOKE", "ROLLBACK", "SAVE",
        "SELECT", "SET",   "TRUNCATE", "UPDATE", "USE",     "WAITFOR", "WHILE",   "WITH",
    };
    return words;
}

// Whether token i is the keyword w.
bool wordAt(const std::vector<Token>& tokens, std::size_t i, const char* w) {
    return i < tokens.size() && tokens[i].kind == Token::Kind::Word && tokens[i].upper == w;
}

bool punctAt(const std::vector<Token>& tokens, std::size_t i, const char* c) {
    return i < tokens.size() && tokens[i].kind == Token::Kind::Punct && tokens[i].text == c;
}

// A USE statement at token i: the word and a database name after it.
bool useAt(const std::vector<Token>& tokens, std::size_t i) {
    return wordAt(tokens, i, "USE") && i + 1 < tokens.size() &&
           (tokens[i + 1].kind == Token::Kind::Word || tokens[i + 1].kind == Token::Kind::Quoted);
}

// A statement of a batch.
struct Statement {
    enum class Kind {
        Use, Begin, Commit, Rollback, XactAbort, TextSize,  // the session's: the doubles answer them
        TranCount,  // SELECT @@TRANCOUNT
        Once,       // SELECT, INSERT, UPDATE, DELETE: one result or one error
        Many,       // EXEC, or a procedure called by name: results and errors, any number
        Other,      // anything else: no result, one error
    };
    Kind kind = Kind::Other;
    std::size_t token = 0;           // where it begins
    std::size_t from = 0, to = 0;    // its text in the batch
    std::uint16_t code = cmd::None;  // the command its DONE carries
    std::string text;                // Use: the database; an EXEC of a text: that text
    bool execText = false;           // "EXEC ('...')", "EXEC sp_executesql N'...'"
    bool guarded = false;            // Commit, Rollback: under "IF @@TRANCOUNT > 0"
    long long value = 0;             // TextSize: the number as written; XactAbort: 1 for ON
    bool results = false;            // it can answer with rows or a row count
    bool builtIn = false;            // a statement of the session's with nothing else in it
};

bool session(const Statement& s) { return s.kind <= Statement::Kind::TextSize; }
// A statement whose place decides where a batch leaves the session.
bool moves(const Statement& s) { return session(s) && s.kind != Statement::Kind::TextSize; }

struct Batch {
    std::vector<Token> tokens;
    std::vector<Statement> statements;
    std::size_t body = 0;  // the token that makes a view, procedure, function or trigger whose body ends the batch
    bool module = false;   // that body is a procedure's, function's or trigger's
};

// Whether token i is an EXEC of a string ("EXEC ('...')", "EXEC
// sp_executesql [@stmt =] N'...'"), and where that string is.
std::optional<std::size_t> execText(const std::vector<Token>& tokens, std::size_t i) {
    std::size_t k = i + 1;
    if (wordAt(tokens, k, "SP_EXECUTESQL"))
        k += punctAt(tokens, k + 2, "=") ? 3 : 1;
    else if (punctAt(tokens, k, "(") && punctAt(tokens, k + 2, ")"))
        ++k;
    if (k >= tokens.size() || tokens[k].kind != Token::Kind::String) return std::nullopt;
    return k;
}

Batch read(std::string_view sql);

// The one reader of a batch: its statements, in order, up to the body of a
// view, procedure, function or trigger it makes. Each begins with a
// statement's word at the outer level, and a batch that begins with another
// word calls a procedure. The words that continue a statement (the SELECT or
// EXEC that fills an INSERT, UNION SELECT, the SET of an UPDATE, ALTER
// TABLE's DROP, ON DELETE, FOR UPDATE, the permissions of GRANT) begin none;
// BEGIN and END of a block and ELSE are no statements; "IF @@TRANCOUNT > 0"
// is part of the COMMIT or ROLLBACK it guards.
Batch read(std::string_view sql) {
    Batch b;
    b.tokens = tokenize(sql);
    const std::vector<Token>& tokens = b.tokens;
    b.body = tokens.size();
    std::vector<Statement>& out = b.statements;
    std::vector<std::size_t> own;  // past the words of each statement of the session's
    auto word = [&](std::size_t i, const char* w) { return wordAt(tokens, i, w); };
    // Past "TRAN", "TRANSACTION" (or "WORK" where allowed) and a name after it, from k.
    auto tranEnd = [&](std::size_t k, bool work) {
        if (!(word(k, "TRAN") || word(k, "TRANSACTION") || (work && word(k, "WORK")))) return k;
        if (word(k++, "WORK")) return k;
        const bool name = k < tokens.size() && tokens[k].kind != Token::Kind::Punct &&
                          tokens[k].kind != Token::Kind::String &&
                          !(tokens[k].kind == Token::Kind::Word && statementWords().count(tokens[k].upper));
        return k + name;
    };
    bool afterInsert = false;  // a SELECT or EXEC here is the source of the INSERT's rows
    bool inGrant = false;      // the permissions of GRANT, REVOKE and DENY name commands
    bool inUpdate = false;     // UPDATE's own SET is still to come
    bool inAlter = false;      // ALTER's own ALTER, DROP and SET
    bool inSet = false;        // a SET of an option, whose ON is no ON DELETE
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.depth != 0) continue;
        if (t.kind == Token::Kind::Punct && t.text == ";") afterInsert = inGrant = inUpdate = inAlter = false;
        if (t.kind != Token::Kind::Word) continue;
        const std::string& w = t.upper;
        Statement s;
        s.token = i;
        std::size_t end = i + 1;
        if (i == 0 && !statementWords().count(w)) {
            s.kind = Statement::Kind::Many;
            s.results = true;
            out.push_back(s);
            own.push_back(end);
            continue;
        }
        if (inGrant) {
            if (w == "ON" || w == "TO") inGrant = false;
            continue;
        }
        if (w == "VALUES" || w == "DEFAULT") afterInsert = false;
        if (!statementWords().count(w) || w == "WITH" || w == "GO") continue;
        if (i > 0 && ((word(i - 1, "ON") && !inSet) || word(i - 1, "FOR") || word(i - 1, "UNION") ||
                      (word(i - 1, "ALL") && word(i - 2, "UNION"))))
            continue;
        if ((afterInsert && (w == "SELECT" || w == "EXEC" || w == "EXECUTE")) || (inUpdate && w == "SET") ||
            (inAlter && (w == "ALTER" || w == "DROP" || w == "SET"))) {
            afterInsert = inUpdate = false;
            continue;
        }
        afterInsert = inUpdate = inAlter = false;
        inSet = w == "SET";
        const bool tran = word(i + 1, "TRAN") || word(i + 1, "TRANSACTION") || word(i + 1, "DISTRIBUTED");
        if (w == "END" || w == "ELSE" || (w == "BEGIN" && !tran)) continue;
        if (w == "IF" && word(i + 1, "@@TRANCOUNT") && punctAt(tokens, i + 2, ">") && word(i + 3, "0") &&
            (word(i + 4, "COMMIT") || word(i + 4, "ROLLBACK"))) {
            s.guarded = true;
            i += 4;
        }
        const std::string& v = tokens[i].upper;
        if (v == "COMMIT" || v == "ROLLBACK") {
            s.kind = v == "COMMIT" ? Statement::Kind::Commit : Statement::Kind::Rollback;
            end = tranEnd(i + 1, true);
        } else if (s.guarded || w == "IF") {
            // an IF of its own: another statement
        } else if (w == "GRANT" || w == "REVOKE" || w == "DENY") {
            inGrant = true;
        } else if (w == "SELECT") {
            s.kind = word(i + 1, "@@TRANCOUNT") ? Statement::Kind::TranCount : Statement::Kind::Once;
            s.code = cmd::Select;
            if (s.kind == Statement::Kind::TranCount) end = i + 2;
        } else if (w == "EXEC" || w == "EXECUTE") {
            s.kind = Statement::Kind::Many;
            s.code = cmd::Execute;
            if (const auto k = execText(tokens, i)) {
                s.execText = true;
                s.text = tokens[*k].text;
            }
        } else if (w == "INSERT") {
            s.kind = Statement::Kind::Once;
            s.code = cmd::Insert;
            afterInsert = true;
        } else if (w == "UPDATE" && !word(i + 1, "STATISTICS")) {
            s.kind = Statement::Kind::Once;
            s.code = cmd::Update;
            inUpdate = true;
        } else if (w == "DELETE") {
            s.kind = Statement::Kind::Once;
            s.code = cmd::Delete;
        } else if (w == "USE" && useAt(tokens, i)) {
            s.kind = Statement::Kind::Use;
            s.text = tokens[i + 1].text;
            end = i + 2;
        } else if (w == "BEGIN") {
            s.kind = Statement::Kind::Begin;
            end = tranEnd(word(i + 1, "DISTRIBUTED") ? i + 2 : i + 1, false);
        } else if (w == "SET" && word(i + 1, "XACT_ABORT") && (word(i + 2, "ON") || word(i + 2, "OFF"))) {
            s.kind = Statement::Kind::XactAbort;
            s.value = word(i + 2, "ON");
            end = i + 3;
        } else if (w == "SET" && word(i + 1, "TEXTSIZE")) {
            const bool negative = punctAt(tokens, i + 2, "-");
            const std::size_t k = i + 2 + negative;
            if (k < tokens.size() && tokens[k].kind == Token::Kind::Word && tokens[k].text.size() <= 12 &&
                tokens[k].text.find_first_not_of("0123456789") == std::string::npos) {
                s.kind = Statement::Kind::TextSize;
                s.value = std::stoll(tokens[k].text) * (negative ? -1 : 1);
                end = k + 1;
            }
        } else if (w == "CREATE" || w == "DROP" || w == "ALTER") {
            const bool create = w == "CREATE";
            std::size_t k = i + 1;
            while (word(k, "UNIQUE") || word(k, "CLUSTERED") || word(k, "NONCLUSTERED")) ++k;
            if (w != "ALTER") {
                if (word(k, "TABLE")) s.code = create ? cmd::CreateTable : cmd::DropTable;
                else if (word(k, "INDEX")) s.code = create ? cmd::CreateIndex : cmd::DropIndex;
                else if (word(k, "DATABASE")) s.code = create ? cmd::CreateDatabase : cmd::DropDatabase;
                else if (word(k, "VIEW")) s.code = create ? cmd::CreateView : cmd::DropView;
            }
            // The body of a view, procedure, function or trigger is the rest of the batch.
            b.module = word(k, "PROC") || word(k, "PROCEDURE") || word(k, "FUNCTION") || word(k, "TRIGGER");
            if (w != "DROP" && (b.module || word(k, "VIEW"))) {
                b.body = i;
                out.push_back(s);
                own.push_back(end);
                break;
            }
            inAlter = w == "ALTER";
            b.module = false;
        }
        out.push_back(s);
        own.push_back(end);
    }
    for (std::size_t j = 0; j < out.size(); ++j) {
        Statement& s = out[j];
        const std::size_t next = j + 1 < out.size() ? out[j + 1].token : tokens.size();
        s.from = tokens[s.token].pos;
        s.to = next < tokens.size() ? tokens[next].pos : sql.size();
        if (s.kind == Statement::Kind::Once || s.kind == Statement::Kind::TranCount) s.results = true;
        if (s.kind == Statement::Kind::Many) {
            if (!s.execText) {
                s.results = true;
            } else {
                const Batch inner = read(s.text);
                s.results = std::any_of(inner.statements.begin(), inner.statements.end(),
                                        [](const Statement& u) { return u.results; });
            }
        }
        s.builtIn = session(s) || s.kind == Statement::Kind::TranCount;
        for (std::size_t k = own[j]; k < next && s.builtIn; ++k) s.builtIn = punctAt(tokens, k, ";");
    }
    return b;
}

}  // namespace

std::string normalize(std::string_view s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        if (space && !out.empty()) out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    while (!out.empty() && (out.back() == ';' || out.back() == ' ')) out.pop_back();
    return out;
}

std::optional<std::vector<BuiltIn>> builtInBatch(std::string_view batch) {
    const Batch b = read(batch);
    std::vector<BuiltIn> out;
    for (const Statement& s : b.statements) {
        if (!s.builtIn) return std::nullopt;
        BuiltIn t;
        switch (s.kind) {
        case Statement::Kind::Use: t.kind = BuiltIn::Kind::Use; break;
        case Statement::Kind::Begin: t.kind = BuiltIn::Kind::Begin; break;
        case Statement::Kind::Commit: t.kind = BuiltIn::Kind::Commit; break;
        case Statement::Kind::Rollback: t.kind = BuiltIn::Kind::Rollback; break;
        case Statement::Kind::XactAbort: t.kind = BuiltIn::Kind::XactAbort; break;
        case Statement::Kind::TextSize: t.kind = BuiltIn::Kind::TextSize; break;
        default: t.kind = BuiltIn::Kind::TranCount;
        }
        t.database = s.text;
        t.guarded = s.guarded;
        t.value = s.value;
        out.push_back(std::move(t));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    static const std::locale unicode = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    const auto& letters = std::use_facet<std::ctype<wchar_t>>(unicode);
    const std::u16string x = wire::utf8ToUtf16(a), y = wire::utf8ToUtf16(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [&](char16_t c, char16_t d) {
        return letters.tolower(static_cast<wchar_t>(c)) == letters.tolower(static_cast<wchar_t>(d));
    });
}

std::optional<Refusal> useRefusal(std::string_view batch, const std::function<bool(const std::string&)>& exists) {
    const Batch b = read(batch);
    if (b.module)
        for (std::size_t i = b.body; i < b.tokens.size(); ++i)
            if (useAt(b.tokens, i)) return Refusal{154, 15, "a USE database statement is not allowed in a procedure or trigger."};
    for (const Statement& s : b.statements)
        if (s.kind == Statement::Kind::Use && !exists(s.text)) return Refusal{911, 16, noDatabaseText(s.text)};
    return std::nullopt;
}

bool refusedWhole(int number) {
    static const std::set<int> compiling = {102, 105, 107, 111, 113, 128, 134, 137, 154, 156, 170, 207, 209, 911, 8120};
    return compiling.count(number) > 0;
}

bool failsUse(int number) {
    static const std::set<int> use = {911, 916, 922, 924, 926, 927, 942, 945, 952};
    return use.count(number) > 0;
}

namespace {
// The errors that end the batch, and whether each rolls the transaction back.
const std::map<int, bool>& endings() {
    static const std::map<int, bool> list = {{208, false}, {241, false}, {245, false}, {1205, true}, {8114, false}};
    return list;
}
}  // namespace

bool endsBatch(int number) { return endings().count(number) > 0; }

bool rollsBack(int number) {
    const auto e = endings().find(number);
    return e != endings().end() && e->second;
}

std::string noDatabaseText(const std::string& name) {
    return "Could not locate entry in sysdatabases for database '" + name +
           "'. No entry found with that name. Make sure that the name is entered correctly.";
}

Plan walk(std::string_view batch, const std::vector<Answer>& answers, std::string_view failing, const Session& before,
          const std::function<bool(const std::string&)>& exists) {
    using Kind = Statement::Kind;
    Plan plan;
    plan.steps.resize(answers.size() + 1);
    plan.after = before;
    const Batch b = read(batch);
    const std::vector<Statement>& st = b.statements;
    const std::size_t n = st.size(), m = answers.size();
    auto textOf = [&](const Statement& s) { return normalize(batch.substr(s.from, s.to - s.from)); };

    // The failure: the first error of the reply, and the statement it names.
    std::size_t f = 0;
    while (f < m && !answers[f].error) ++f;
    const int number = f < m ? answers[f].error : 0;
    const bool compiling = refusedWhole(number);
    std::optional<std::size_t> named;
    bool inText = false;  // the named piece is in the text of an EXEC
    if (f < m && !failing.empty()) {
        const std::string piece = upper(normalize(failing));
        std::vector<std::size_t> found;
        for (std::size_t j = 0; j < n; ++j)
            if (upper(textOf(st[j])).find(piece) != std::string::npos) found.push_back(j);
        if (found.size() == 1) {
            named = found[0];
            inText = st[*named].execText && upper(normalize(st[*named].text)).find(piece) != std::string::npos;
        } else {
            plan.misuse = "the failing statement \"" + std::string(failing) + "\" is " +
                          (found.empty() ? "no statement" : "in more than one statement") + " of \"" +
                          normalize(batch) + "\"";
        }
    }

    // Which statements can answer an item: rows only one that gives them;
    // an error by which a USE fails only a USE; any other item any statement
    // but the session's (a USE when there is nothing else).
    const bool anyUse = std::any_of(st.begin(), st.end(), [](const Statement& s) { return s.kind == Kind::Use; });
    const bool onlySession = std::all_of(st.begin(), st.end(), [](const Statement& s) { return session(s); });
    auto can = [&](const Statement& s, const Answer& a) {
        if (a.kind == Answer::Kind::Result) return s.results;
        if (a.kind == Answer::Kind::Error && anyUse && (failsUse(a.error) || onlySession)) return s.kind == Kind::Use;
        return !session(s);
    };
    // Each item on the first statement that can answer it, in order: a
    // SELECT, INSERT, UPDATE or DELETE, and any statement but an EXEC, ends
    // with its rows or its error.
    std::vector<std::size_t> at(m, n);
    std::optional<std::size_t> cur;
    bool ended = false;  // the current statement had its rows or its error
    for (std::size_t k = 0; k < m; ++k) {
        const Answer& a = answers[k];
        std::optional<std::size_t> s;
        if (named && k == f && !(compiling && !inText)) {
            s = named;
        } else if (cur && can(st[*cur], a) && (st[*cur].kind == Kind::Many || !ended)) {
            s = cur;
        } else {
            for (std::size_t j = cur ? *cur + 1 : 0; j < n && !s; ++j)
                if (can(st[j], a)) s = j;
            if (s && named && k < f && *s > *named) s = named;
        }
        if (!s) {
            at[k] = cur.value_or(n);
            continue;
        }
        if (s != cur) ended = false;
        cur = s;
        at[k] = *s;
        ended = ended || a.kind != Answer::Kind::Info;
    }

    // The statement that fails, unless the batch fails to compile.
    std::optional<std::size_t> fails;
    if (f < m && compiling) {
        // The batch's own error, or that of the text an EXEC runs.
        if (named && inText) {
            fails = named;
        } else if (!named) {
            const Statement* exec = nullptr;
            for (const Statement& s : st)
                if (s.execText && !exec) exec = &s;
            if (exec && std::any_of(st.begin(), st.end(), moves) && plan.misuse.empty())
                plan.misuse = "name the failing statement: error " + std::to_string(number) + " of \"" +
                              normalize(batch) + "\" could be the batch's own or that of \"" + textOf(*exec) + "\"";
        }
        if (!fails) {
            plan.refused = true;
            return plan;
        }
    } else if (f < m) {
        fails = at[f];
        if (!named) {
            // The last statement that could answer it, the items after it answered after it.
            std::optional<std::size_t> last;
            for (std::size_t k = m; k-- > f;) {
                const Answer& a = answers[k];
                std::optional<std::size_t> s;
                if (last && can(st[*last], a) && (st[*last].kind == Kind::Many || a.kind == Answer::Kind::Info))
                    s = last;
                for (std::size_t j = last.value_or(n); !s && j-- > 0;)
                    if (can(st[j], a)) s = j;
                if (!s) break;
                last = s;
            }
            for (std::size_t j = *fails + 1; last && j <= *last && j < n; ++j) {
                if (!moves(st[j]) || !plan.misuse.empty()) continue;
                plan.misuse = "name the failing statement: error " + std::to_string(number) + " of \"" +
                              normalize(batch) + "\" could be that of \"" + textOf(st[*fails]) + "\" or of \"" +
                              textOf(st[*last]) + "\", and \"" + textOf(st[j]) + "\" stands between them";
            }
        }
    }

    // The statements in order: the session's take their place among the
    // items, before the first item of a later statement.
    auto slot = [&](std::size_t s) { return std::size_t(std::upper_bound(at.begin(), at.end(), s) - at.begin()); };
    Session& now = plan.after;
    for (std::size_t j = 0; j < n; ++j) {
        const Statement& s = st[j];
        const bool failed = fails && j == *fails;
        std::vector<Step>& out = plan.steps[slot(j)];
        switch (s.kind) {
        case Kind::Use:
            if (!failed) out.push_back({Step::Kind::Use, s.text});
            break;
        case Kind::Begin:
            ++now.tranCount;
            out.push_back({Step::Kind::Begin, ""});
            break;
        case Kind::Commit:
        case Kind::Rollback: {
            const bool commit = s.kind == Kind::Commit;
            if (now.tranCount == 0) {
                if (!s.guarded) out.push_back({Step::Kind::NoTransaction, "", commit});
            } else {
                now.tranCount = commit ? now.tranCount - 1 : 0;
                out.push_back({commit ? Step::Kind::Commit : Step::Kind::Rollback, ""});
            }
            break;
        }
        case Kind::XactAbort:
            now.xactAbort = s.value != 0;
            out.push_back({Step::Kind::XactAbort, "", s.value});
            break;
        case Kind::TextSize: out.push_back({Step::Kind::TextSize, "", s.value}); break;
        default:
            if (s.execText && !(failed && compiling)) {
                // The USE statements of its text run before its items, and hold until it ends;
                // a database that does not exist refuses the text whole.
                std::vector<Step> inner;
                for (const Statement& u : read(s.text).statements) {
                    if (u.kind != Kind::Use) continue;
                    if (!exists(u.text)) {
                        inner = {{Step::Kind::ExecRefused, u.text}};
                        break;
                    }
                    inner.push_back({Step::Kind::ExecUse, u.text});
                }
                std::vector<Step>& start = plan.steps[std::lower_bound(at.begin(), at.end(), j) - at.begin()];
                start.insert(start.end(), inner.begin(), inner.end());
                if (!inner.empty() && inner.front().kind != Step::Kind::ExecRefused) out.push_back({Step::Kind::ExecBack, ""});
            }
        }
        if (failed && !compiling) {
            plan.rollsBack = now.xactAbort || rollsBack(number);
            if (plan.rollsBack) now.tranCount = 0;
            if (now.xactAbort || endsBatch(number)) break;
        }
    }
    return plan;
}

bool procedureCall(std::string_view batch) {
    const Batch b = read(batch);
    const std::vector<Token>& t = b.tokens;
    if (b.statements.size() != 1 || t.empty() || t[0].kind != Token::Kind::Word) return false;
    const std::string& first = t[0].upper;
    if (first == "EXEC" || first == "EXECUTE") return t.size() > 1 && t[1].kind != Token::Kind::Punct;  // not EXEC ('...')
    return first.rfind("SP_", 0) == 0 || first.rfind("XP_", 0) == 0;
}

std::vector<std::uint16_t> statementCommands(std::string_view batch) {
    std::vector<std::uint16_t> out;
    for (const Statement& s : read(batch).statements)
        if (s.code != cmd::None) out.push_back(s.code);
    return out;
}

}  // namespace tdstest::sql
