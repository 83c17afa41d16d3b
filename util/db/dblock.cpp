/*
 * Ties a transaction to a scope and runs queries that throw on failure. Init() enters the
 * connection's name in a set shared by the locks; a lock that finds the name there joins and stays
 * passive. The destructor of the lock that started the transaction ends it and then frees the
 * name. The query helpers go through DBLock::Execute, so a failure leaves the caller's block by
 * exception before Good() is reached.
 */
#include "dblock.h"
#include <stdexcept>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace Velnor::Util
{
	namespace
	{
		// Names of connections whose transaction is starting or running; access needs the mutex.
		QSet<QString> LockedConnections;
		QMutex LockedConnectionsMutex;
	}

	DBLock::DBLock (QSqlDatabase& database)
	: Database_ { database }
	{
	}

	DBLock::~DBLock ()
	{
		// A joined, failed or never initialised lock has nothing to end.
		if (!Started_)
			return;

		if (!(Good_ ? Database_.commit () : Database_.rollback ()))
			DumpError (Database_.lastError ());

		QMutexLocker locker { &LockedConnectionsMutex };
		LockedConnections.remove (Database_.connectionName ());
	}

	void DBLock::Init ()
	{
		const auto& name = Database_.connectionName ();
		{
			QMutexLocker locker { &LockedConnectionsMutex };
			if (LockedConnections.contains (name))
				return;
			// Reserved before transaction(), so the mutex is not held during the database call; a
			// failure takes the name out again.
			LockedConnections.insert (name);
		}

		if (!Database_.transaction ())
		{
			DumpError (Database_.lastError ());
			{
				QMutexLocker locker { &LockedConnectionsMutex };
				LockedConnections.remove (name);
			}
			throw std::runtime_error { "Could not start transaction" };
		}
		Started_ = true;
	}

	void DBLock::Good ()
	{
		Good_ = true;
	}

	void DBLock::Execute (QSqlQuery& query)
	{
		if (query.exec ())
			return;

		DumpError (query);
		throw std::runtime_error { "Query execution failed." };
	}

	void DBLock::DumpError (const QSqlError& error)
	{
		qWarning () << error.text ()
				<< "|"
				<< static_cast<int> (error.type ())
				<< "|"
				<< error.nativeErrorCode ();
	}

	void DBLock::DumpError (const QSqlQuery& query)
	{
		qWarning () << "query:" << query.lastQuery ();
		DumpError (query.lastError ());
		// Placeholder names without their values, which keeps bound data out of this line.
		qWarning () << "bound values:" << query.boundValues ().keys ();
	}

	void RunTextQuery (const QSqlDatabase& db, const QString& text)
	{
		QSqlQuery query { db };
		query.prepare (text);
		DBLock::Execute (query);
	}

	QString LoadQuery (const QString& pluginName, const QString& queryName)
	{
		QFile file { ":/" + pluginName + "/resources/sql/" + queryName + ".sql" };
		if (!file.open (QIODevice::ReadOnly))
		{
			qWarning () << "QString Velnor::Util::LoadQuery(const QString&, const QString&)"
					<< file.fileName ()
					<< file.errorString ();
			throw std::runtime_error { "Cannot open query file" };
		}

		const auto& data = file.readAll ();
		// The query ends at the first NUL byte, if there is one.
		const auto nul = data.indexOf ('\0');
		return QString::fromUtf8 (nul >= 0 ? data.left (nul) : data);
	}

	void RunQuery (const QSqlDatabase& db, const QString& pluginName, const QString& queryName)
	{
		QSqlQuery query { db };
		query.prepare (LoadQuery (pluginName, queryName));
		DBLock::Execute (query);
	}
}
