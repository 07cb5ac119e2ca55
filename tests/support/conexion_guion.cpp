/*
 * A scripted database connection for tests. Scripts are kept newest first in guiones_ and matched
 * by exact text or by pattern in Busca. Execute, Query, QueryAll and the three transaction calls
 * all go through Ejecuta. Ejecuta records the text, runs the batch through the tdstest::sql reader
 * to move the current database and the session state, and then either throws through FallaLote or
 * returns a table built from the matched script's columns and rows. Open must succeed first,
 * because Ejecuta rejects a connection that is not open.
 */
#include "conexion_guion.h"

#include "platform/tabladatos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

// Each column's type comes from the first row that has a valid value in that column, skipping rows
// too short to reach it. For example, rows {null} and {3} give adInteger for column 0. A column
// with no valid value in any row stays adVarWChar.
QList<datos::ColumnInfo> ConexionGuion::Infiere(const QStringList& nombres, const Filas& filas) {
    QList<datos::ColumnInfo> r;
    for (int i = 0; i < nombres.size(); ++i) {
        int tipo = datos::adVarWChar;
        for (const auto& fila : filas) {
            if (i >= fila.size() || !fila[i].isValid()) continue;
            switch (fila[i].typeId()) {
            case QMetaType::Int: case QMetaType::LongLong: tipo = datos::adInteger; break;
            case QMetaType::Double: tipo = datos::adDouble; break;
            case QMetaType::QDateTime: tipo = datos::adDBTimeStamp; break;
            case QMetaType::Bool: tipo = datos::adBoolean; break;
            default: tipo = datos::adVarWChar;
            }
            break;
        }
        r.append({nombres[i], tipo, 0});
    }
    return r;
}

void ConexionGuion::Responde(const QString& sql, const QStringList& columnas, const Filas& filas) {
    Responde(sql, Infiere(columnas, filas), filas);
}

void ConexionGuion::Responde(const QString& sql, const QList<datos::ColumnInfo>& columnas, const Filas& filas) {
    Guion g;
    g.sql = sql;
    g.columnas = columnas;
    g.filas = filas;
    guiones_.prepend(g);  // the latest script for a text wins
}

void ConexionGuion::RespondePatron(const QString& patron, const QStringList& columnas, const Filas& filas) {
    Guion g;
    g.patron = true;
    g.re = QRegularExpression(patron);
    g.columnas = Infiere(columnas, filas);
    g.filas = filas;
    // Patterns share the newest-first list with exact texts, so a later exact script wins over an
    // earlier pattern, and the reverse.
    guiones_.prepend(g);
}

void ConexionGuion::RespondeVarios(const QString& sql, const QList<Resultado>& resultados) {
    Guion g;
    g.sql = sql;
    if (!resultados.isEmpty()) {
        // The first result becomes the rows Ejecuta returns; the rest are read only by QueryAll.
        // With an empty list the statement still matches and answers with an empty table that has
        // no columns.
        g.columnas = Infiere(resultados.first().columnas, resultados.first().filas);
        g.filas = resultados.first().filas;
        g.resto = resultados.mid(1);
    }
    guiones_.prepend(g);
}

void ConexionGuion::Falla(const QString& sql, qint64 numero, const QString& texto, const QString& sentencia) {
    Guion g;
    g.sql = sql;
    g.falla = true;
    g.numero = numero;
    g.texto = texto;
    g.sentencia = sentencia;
    guiones_.prepend(g);
}

void ConexionGuion::FallaPatron(const QString& patron, qint64 numero, const QString& texto, const QString& sentencia) {
    Guion g;
    g.patron = true;
    g.re = QRegularExpression(patron);
    g.falla = true;
    g.numero = numero;
    g.texto = texto;
    g.sentencia = sentencia;
    guiones_.prepend(g);
}

void ConexionGuion::FallaApertura(qint64 numero, const QString& texto) {
    // The flag is never cleared here, so every later Open throws.
    fallaApertura_ = true;
    numeroApertura_ = numero;
    textoApertura_ = texto;
}

void ConexionGuion::Open(const QString& connectionString) {
    errors_.clear();
    CadenaConexion = connectionString;
    ++Aperturas;
    if (fallaApertura_) {
        // errors_ was cleared at the top of Open, so this record is the only error left for the
        // caller to read.
        errors_.append({QStringLiteral("08001"), numeroApertura_, numeroApertura_, textoApertura_});
        throw ErrorEjecucion(numeroApertura_, textoApertura_);
    }
    // Initial Catalog is found at the start or after a semicolon, in any case, and its value runs
    // to the next semicolon. "Provider=X;Initial Catalog=Tienda" gives "Tienda"; with no such key
    // the database is empty.
    static const QRegularExpression base(QStringLiteral("(?:^|;)\\s*Initial Catalog=([^;]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    baseDatos_ = base.match(connectionString).captured(1);
    estado_ = datos::adStateOpen;
}

// The first match in the newest-first list wins. A pattern matches anywhere in the text unless it
// anchors itself. The returned pointer is into guiones_ and holds only until that list changes.
const ConexionGuion::Guion* ConexionGuion::Busca(const QString& sql) const {
    for (const auto& g : guiones_) {
        if (g.patron ? g.re.match(sql).hasMatch() : g.sql == sql) return &g;
    }
    return nullptr;
}

// The error is recorded with state 42000 before the throw, so a caller that catches it can still
// read it from the connection's errors.
void ConexionGuion::FallaLote(qint64 numero, const QString& texto) {
    errors_.append({QStringLiteral("42000"), numero, numero, texto});
    throw ErrorEjecucion(numero, texto);
}

std::shared_ptr<const datos::ResultSet> ConexionGuion::Ejecuta(const QString& sql) {
    errors_.clear();
    if (estado_ != datos::adStateOpen) FallaNumero(errnum::ObjetoCerrado);
    Enviadas.append(sql);
    const Guion* g = Busca(sql);
    const bool falla = g && g->falla;
    // The batch runs as on the test server (tdstest::tsql::walk): a batch
    // that uses a database that does not exist, or has a USE in a
    // procedure's body, is refused whole unless the script fails it; the
    // scripted failure is the answer of a statement of the batch.
    namespace tsql = tdstest::sql;
    const std::string lote = sql.toStdString();
    auto catalogo = [&](const std::string& nombre) {
        return std::find_if(BasesDatos.begin(), BasesDatos.end(), [&](const QString& d) {
            return tsql::sameName(d.toStdString(), nombre);
        });
    };
    auto existe = [&](const std::string& nombre) { return catalogo(nombre) != BasesDatos.end(); };
    // A refused batch throws before any statement runs. A scripted failure on the same text takes
    // precedence over the refusal, and in that case g is non-null.
    if (const auto refusa = tsql::useRefusal(lote, existe)) {
        if (!falla) FallaLote(refusa->number, QString::fromStdString(refusa->text));
        FallaLote(g->numero, g->texto);
    }
    std::vector<tsql::Answer> respuesta;
    // The scripted error is handed to the reader as a statement's answer, so the reader decides
    // which statement fails and what that does to the session; sentencia names the statement when
    // there is one.
    if (falla) respuesta.push_back({tsql::Answer::Kind::Error, int(g->numero)});
    const tsql::Plan plan = tsql::walk(lote, respuesta, falla ? g->sentencia.toStdString() : "", sesion_, existe);
    // A misuse, such as a failure the script does not place, fails the test but does not stop the
    // batch.
    if (!plan.misuse.empty()) ADD_FAILURE() << "ConexionGuion: " << plan.misuse;
    std::optional<QString> antesExec;  // where the EXEC whose text moved the connection began
    std::optional<tsql::Step> otroError;  // an EXEC's text refused, or a COMMIT or ROLLBACK with no transaction
    for (const auto& pasos : plan.steps) {
        for (const tsql::Step& m : pasos) {
            if (m.kind == tsql::Step::Kind::ExecRefused || m.kind == tsql::Step::Kind::NoTransaction) {
                // Only the first refused EXEC or stray COMMIT/ROLLBACK is kept for the error
                // raised below.
                if (!otroError) otroError = m;
            } else if (m.kind == tsql::Step::Kind::ExecBack) {
                baseDatos_ = antesExec.value_or(baseDatos_);
                antesExec.reset();
            } else if (m.kind == tsql::Step::Kind::Use || m.kind == tsql::Step::Kind::ExecUse) {
                // The database before the first EXEC-driven move is saved so that ExecBack can
                // restore it, even after several moves inside the EXEC.
                if (m.kind == tsql::Step::Kind::ExecUse && !antesExec) antesExec = baseDatos_;
                // The catalog's spelling of the name is stored, not the batch's.
                baseDatos_ = *catalogo(m.database);
            }
        }
    }
    // The session is stored before any of the throws below, so a failed batch still leaves its
    // USE, transaction and XACT_ABORT changes.
    sesion_ = plan.after;
    // The scripted failure is raised first, then a refused EXEC (911), then a COMMIT (3902) or
    // ROLLBACK (3903) with no transaction.
    if (falla) FallaLote(g->numero, g->texto);
    if (otroError && otroError->kind == tsql::Step::Kind::ExecRefused)
        FallaLote(911, QString::fromStdString(tsql::noDatabaseText(otroError->database)));
    if (otroError)
        FallaLote(otroError->value ? 3902 : 3903,
                  QStringLiteral("The %1 TRANSACTION request has no corresponding BEGIN TRANSACTION.")
                      .arg(otroError->value ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")));
    // A text with no script answers with an empty table that has no columns.
    auto t = std::make_shared<datos::TablaDatos>(g ? g->columnas : QList<datos::ColumnInfo>());
    if (g)
        for (const auto& f : g->filas) t->appendRow(f);
    return t;
}

void ConexionGuion::Execute(const QString& sql) { Ejecuta(sql); }

std::shared_ptr<const datos::ResultSet> ConexionGuion::Query(const QString& sql) { return Ejecuta(sql); }

std::vector<std::shared_ptr<const datos::ResultSet>> ConexionGuion::QueryAll(const QString& sql) {
    std::vector<std::shared_ptr<const datos::ResultSet>> todas;
    auto primera = Ejecuta(sql);
    // The first result is kept only if it has columns, and any further results with no column
    // names are skipped too.
    if (primera->columnCount() > 0) todas.push_back(primera);
    if (const Guion* g = Busca(sql)) {
        for (const Resultado& r : g->resto) {
            if (r.columnas.isEmpty()) continue;
            auto t = std::make_shared<datos::TablaDatos>(Infiere(r.columnas, r.filas));
            for (const auto& f : r.filas) t->appendRow(f);
            todas.push_back(t);
        }
    }
    return todas;
}

// As the driver's transaction requests: one transaction, ended whole.
void ConexionGuion::BeginTrans() {
    // The marker goes through Ejecuta so that it is recorded in Enviadas and can be scripted to
    // fail. If it throws, the count is left as it was. A second BeginTrans leaves the count at 1.
    Ejecuta(QStringLiteral("<BeginTrans>"));
    sesion_.tranCount = std::max(sesion_.tranCount, 1);
}
void ConexionGuion::CommitTrans() {
    // Commit and rollback both end the whole transaction, so the count drops to 0 however many
    // begins came before.
    Ejecuta(QStringLiteral("<CommitTrans>"));
    sesion_.tranCount = 0;
}
void ConexionGuion::RollbackTrans() {
    Ejecuta(QStringLiteral("<RollbackTrans>"));
    sesion_.tranCount = 0;
}
