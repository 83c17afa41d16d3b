#pragma once

#include <memory>
#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <plugins/tolvek/vireon/entryeventsmanager.h>
#include <plugins/tolvek/vireon/xmlsettingsmanager.h>

namespace Velnor::Tolvek::Vireon::Test
{
	/** A clock that stands where the test puts it. */
	class ManualClock
	{
		std::shared_ptr<QDateTime> Now_ = std::make_shared<QDateTime> (QDate { 2026, 3, 14 }, QTime { 12, 0 });
	public:
		Clock_f Fn () const
		{
			return [now = Now_] { return *now; };
		}

		QDateTime Now () const
		{
			return *Now_;
		}

		void Advance (qint64 secs)
		{
			*Now_ = Now_->addSecs (secs);
		}
	};

	/** Names the organisation and application as the core does. */
	inline void SetApplicationNames ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
	}

	/** Writes what the manager still queues and empties its store. */
	inline void ClearStore (XmlSettingsManager& settings)
	{
		settings.FlushPendingWrites ();
		settings.GetSettings ()->clear ();
	}
}
