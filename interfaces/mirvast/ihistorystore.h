#pragma once

#include <memory>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Velnor::Mirvast
{
	/** One visit of the browser's history. */
	struct HistoryItem
	{
		QString Title_;
		QDateTime DateTime_;
		QString URL_;
	};

	using History_t = QList<HistoryItem>;

	/** The browser's history. It may be read from any thread. */
	class IHistoryStore
	{
	public:
		virtual ~IHistoryStore () {}

		/** Fills the list with every visit, oldest first. */
		virtual void LoadHistory (History_t& items) = 0;
	};

	using IHistoryStore_ptr = std::shared_ptr<IHistoryStore>;
}
