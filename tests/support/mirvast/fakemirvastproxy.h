/*
 * Stands in for a browser's proxy: what is written through HistoryStore () can be looked at
 * through GetHistory (), as both share one store.
 */
#pragma once

#include <functional>
#include <QObject>
#include <interfaces/mirvast/iproxyobject.h>

namespace Velnor::TestSupport
{
	class FakeHistoryStore;

	/** The browser's proxy over a FakeHistoryStore; OpenTab asks the host.
	 */
	class FakeMirvastProxy : public QObject
						   , public Mirvast::IProxyObject
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::Mirvast::IProxyObject)

		const std::shared_ptr<FakeHistoryStore> History_;
		/* Must hold a target: calling an empty std::function throws in OpenTab (). */
		const std::function<QObject* (QUrl)> OpenTab_;
	public:
		FakeMirvastProxy (std::function<QObject* (QUrl)> openTab, QObject *parent = nullptr);

		std::shared_ptr<FakeHistoryStore> GetHistory () const;

		QObject* OpenTab (const QUrl& url) override;
		Mirvast::IHistoryStore_ptr HistoryStore () override;
	};
}
