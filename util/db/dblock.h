#pragma once

#include <QString>
#include "dbconfig.h"

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

namespace Velnor::Util
{
	/** Runs the statements of one block inside a transaction of a connection.
	 *
	 * Construct on the stack, call Init(), run the statements and call Good()
	 * last: the destructor commits then, and rolls back otherwise. A lock whose
	 * connection (by name) already has a transaction of another lock joins it
	 * and leaves the decision to the outermost lock.
	 */
	class UTIL_DB_API DBLock
	{
		QSqlDatabase& Database_;
		bool Good_ = false;
		bool Started_ = false;
	public:
		explicit DBLock (QSqlDatabase& database);
		~DBLock ();

		DBLock (const DBLock&) = delete;
		DBLock& operator= (const DBLock&) = delete;

		/** Starts the transaction or joins the enclosing one.
		 *
		 * @throws std::runtime_error if the transaction cannot be started.
		 */
		void Init ();

		/** Marks the block as successful: the transaction is committed.
		 */
		void Good ();

		/** Executes the prepared query.
		 *
		 * @throws std::runtime_error (after logging) if it fails.
		 */
		static void Execute (QSqlQuery& query);

		static void DumpError (const QSqlError& error);
		static void DumpError (const QSqlQuery& query);
	};

	/** Prepares the text on a new query of the connection and executes it.
	 *
	 * @throws std::runtime_error if the query fails.
	 */
	UTIL_DB_API void RunTextQuery (const QSqlDatabase& db, const QString& text);

	/** The text of the resource ":/<pluginName>/resources/sql/<queryName>.sql".
	 *
	 * @throws std::runtime_error if the resource cannot be opened.
	 */
	UTIL_DB_API QString LoadQuery (const QString& pluginName, const QString& queryName);

	/** Prepares the query LoadQuery() gives for the names and executes it.
	 *
	 * @throws std::runtime_error if loading or executing fails.
	 */
	UTIL_DB_API void RunQuery (const QSqlDatabase& db, const QString& pluginName, const QString& queryName);
}
