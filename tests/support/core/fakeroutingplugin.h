#pragma once

#include <QByteArray>
#include <QList>
#include <interfaces/ientityhandler.h>
#include <interfaces/structures.h>
#include "fakeplugin.h"

namespace Velnor::TestSupport
{
	/** Base of the entity routing fakes: it answers every query with
	 * Answer_, counts the queries in Asked_ and keeps the entities it is
	 * given in Received_. With Throws_ set a query throws std::runtime_error
	 * "query failed".
	 *
	 * Its name is its ID.
	 */
	class FakeRoutingPlugin : public FakePlugin
	{
		Q_OBJECT
	public:
		HandleTestResult Answer_;
		mutable int Asked_ = 0;
		QList<Entity> Received_;
		bool Throws_ = false;

		explicit FakeRoutingPlugin (const QByteArray& id, QObject *parent = nullptr);

		/** Counts the query and answers it (or throws).
		 */
		HandleTestResult Answer () const;

		/** Sets the answer and forgets the queries and entities.
		 */
		void Reset (HandleTestResult answer = {});
	};
}
