/*
 * Runs a scanner and publishes its result as a map from category to items. Both constructors end
 * in the one that takes a scanner, which schedules the first update. That first call scans in
 * place, while later calls scan in the pool and come back through a QFutureWatcher. Either way
 * Apply stores the items and adds icons before itemsListChanged is emitted.
 */
#include "itemsfinder.h"
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrentRun>
#include "item.h"
#include "scan.h"

namespace Velnor::Util::XDG
{
	ItemsFinder::ItemsFinder (ICoreProxy_ptr proxy, const QList<Type>& types,
			QObject *parent, const QString& root)
	: ItemsFinder { proxy, types, [types, root] { return FindAndParse (types, root); }, parent }
	{
		// Set after the delegated constructor but before its timer can fire, so Apply sees the
		// right root.
		Root_ = root;
	}

	ItemsFinder::ItemsFinder (ICoreProxy_ptr proxy, const QList<Type>& types,
			Scanner_f scanner, QObject *parent)
	: QObject { parent }
	, Proxy_ { std::move (proxy) }
	, Types_ { types }
	, Scanner_ { std::move (scanner) }
	{
		QTimer::singleShot (1000, this, &ItemsFinder::update);
	}

	bool ItemsFinder::IsReady () const
	{
		return IsReady_;
	}

	Cat2Items_t ItemsFinder::GetItems () const
	{
		return Items_;
	}

	Item_ptr ItemsFinder::FindItem (const QString& id) const
	{
		for (const auto& list : Items_)
			for (const auto& item : list)
				if (item->GetPermanentID () == id)
					return item;
		return {};
	}

	void ItemsFinder::Apply (const Cat2Items_t& items)
	{
		Items_ = items;
		// Icons are looked up here and not in the scanner, since QPixmap is meant for the GUI
		// thread.
		for (const auto& list : Items_)
			for (const auto& item : list)
				if (item->GetIcon ().isNull ())
					item->SetIcon (GetIconDevice (Proxy_, item->GetIconName (), Root_));
	}

	void ItemsFinder::update ()
	{
		const auto scan = ++LastScan_;

		if (!IsReady_)
		{
			IsReady_ = true;
			Apply (Scanner_ ());
			emit itemsListChanged ();
			return;
		}

		const auto watcher = new QFutureWatcher<Cat2Items_t> { this };
		connect (watcher,
				&QFutureWatcherBase::finished,
				this,
				[this, watcher, scan]
				{
					watcher->deleteLater ();
					// An older scan finishing after a newer one must not undo it.
					if (scan != LastScan_)
						return;

					const auto& result = watcher->result ();
					if (result == Items_)
						return;

					Apply (result);
					emit itemsListChanged ();
				});
		// Connected first, so even a scan that ends at once is noticed. The pool runs its own copy
		// of the scanner, which may outlive the finder.
		watcher->setFuture (QtConcurrent::run (Scanner_));
	}
}
