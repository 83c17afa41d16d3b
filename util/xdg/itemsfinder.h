#pragma once

#include <functional>
#include <QObject>
#include <interfaces/core/icoreproxy.h>
#include "itemtypes.h"
#include "xdgconfig.h"

namespace Velnor::Util::XDG
{
	/** Collects the desktop entries of the given kinds, by category, with icons.
	 *
	 * The first scan runs a second after construction (or at the first
	 * update ()) in the finder's thread; later ones run in the global
	 * thread pool. Only the result of the newest scan is ever applied.
	 */
	class UTIL_XDG_API ItemsFinder : public QObject
	{
		Q_OBJECT
	public:
		/** Scans the directories of the kinds; runs in a pool thread.
		 */
		using Scanner_f = std::function<Cat2Items_t ()>;
	protected:
		ICoreProxy_ptr Proxy_;
		Cat2Items_t Items_;
		bool IsReady_ = false;
		QList<Type> Types_;
		QString Root_;
	private:
		const Scanner_f Scanner_;
		quint64 LastScan_ = 0;
	public:
		/** root is put before every directory searched (empty: the file system's root).
		 */
		ItemsFinder (ICoreProxy_ptr proxy, const QList<Type>& types,
				QObject *parent = nullptr, const QString& root = {});

		/** A finder whose scans are done by scanner.
		 */
		ItemsFinder (ICoreProxy_ptr proxy, const QList<Type>& types,
				Scanner_f scanner, QObject *parent = nullptr);

		bool IsReady () const;
		Cat2Items_t GetItems () const;
		Item_ptr FindItem (const QString& permanentId) const;
	private:
		void Apply (const Cat2Items_t& items);
	public slots:
		void update ();
	signals:
		void itemsListChanged ();
	};
}
