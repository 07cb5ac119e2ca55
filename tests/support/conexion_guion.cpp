#include "conexion_guion.h"

#include "platform/tabladatos.h"
#include "tdsserver/tdssql.h"

#include <algorithm>
#include <optional>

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
    guiones_.prepend(g);
}

void ConexionGuion::RespondeVarios(const QString& sql, const QList<Resultado>& resultados) {
    Guion g;
    g.sql = sql;
    if (!resultados.isEmpty()) {
        g.columnas = Infiere(resultados.first().columnas, resultados.first().filas);
        g.filas = resultados.first().filas;
        g.resto = resultados.mid(1);
    }
    guiones_.prepend(g);
}

void ConexionGuion::Falla(const QString& sql, qint64 numero, const QString& texto) {
    Guion g;
    g.sql = sql;
    g.falla = true;
    g.numero = numero;
    g.texto = texto;
    guiones_.prepend(g);
}

void ConexionGuion::FallaPatron(const QString& patron, qint64 numero, const QString& texto) {
    Guion g;
    g.patron = true;
    g.re = QRegularExpression(patron);
    g.falla = true;
    g.numero = numero;
    g.texto = texto;
    guiones_.prepend(g);
}

void ConexionGuion::FallaApertura(qint64 numero, const QString& texto) {
    fallaApertura_ = true;
    numeroApertura_ = numero;
    textoApertura_ = texto;
}

void ConexionGuion::Open(const QString& connectionString) {
    errors_.clear();
    CadenaConexion = connectionString;
    ++Aperturas;
    if (fallaApertura_) {
        errors_.append({QStringLiteral("08001"), numeroApertura_, numeroApertura_, textoApertura_});
        throw ErrorEjecucion(numeroApertura_, textoApertura_);
    }
    static const QRegularExpression base(QStringLiteral("(?:^|;)\\s*Initial Catalog=([^;]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    baseDatos_ = base.match(connectionString).captured(1);
    estado_ = datos::adStateOpen;
}

const ConexionGuion::Guion* ConexionGuion::Busca(const QString& sql) const {
    for (const auto& g : guiones_) {
        if (g.patron ? g.re.match(sql).hasMatch() : g.sql == sql) return &g;
    }
    return nullptr;
}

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
    // The batch's USE statements run as on the test server: a batch that
    // uses a database that does not exist, or has a USE in a procedure's
    // body, is refused whole unless the script fails it; the scripted failure
    // is the answer of a statement of the batch (tdstest::sql::usesAmong).
    const std::string lote = sql.toStdString();
    auto catalogo = [&](const std::string& nombre) {
        return std::find_if(BasesDatos.begin(), BasesDatos.end(), [&](const QString& d) {
            return tdstest::sql::sameName(d.toStdString(), nombre);
        });
    };
    auto existe = [&](const std::string& nombre) { return catalogo(nombre) != BasesDatos.end(); };
    if (const auto refusa = tdstest::sql::useRefusal(lote, existe)) {
        if (!falla) FallaLote(refusa->number, QString::fromStdString(refusa->text));
        FallaLote(g->numero, g->texto);
    }
    std::vector<tdstest::sql::Answer> respuesta;
    if (falla) respuesta.push_back({tdstest::sql::Answer::Kind::Error, int(g->numero)});
    std::optional<QString> antesExec;  // where the EXEC whose text moved the connection began
    std::string refusadaExec;          // a database an EXEC's text uses that does not exist
    for (const auto& pasos : tdstest::sql::usesAmong(lote, respuesta, false, existe)) {
        for (const tdstest::sql::Move& m : pasos) {
            if (m.refused) {
                if (refusadaExec.empty()) refusadaExec = m.database;
            } else if (m.database.empty()) {
                baseDatos_ = antesExec.value_or(baseDatos_);
                antesExec.reset();
            } else {
                if (m.inExec && !antesExec) antesExec = baseDatos_;
                baseDatos_ = *catalogo(m.database);
            }
        }
    }
    if (falla) FallaLote(g->numero, g->texto);
    if (!refusadaExec.empty()) FallaLote(911, QString::fromStdString(tdstest::sql::noDatabaseText(refusadaExec)));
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

void ConexionGuion::BeginTrans() { Ejecuta(QStringLiteral("<BeginTrans>")); }
void ConexionGuion::CommitTrans() { Ejecuta(QStringLiteral("<CommitTrans>")); }
void ConexionGuion::RollbackTrans() { Ejecuta(QStringLiteral("<RollbackTrans>")); }
