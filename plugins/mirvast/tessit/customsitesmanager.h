#pragma once

#include <QModelIndexList>
#include <QObject>
#include <QVariantList>
#include "addrlist.h"
#include "statistics.h"

class QStandardItemModel;

namespace Velnor::Mirvast::Tessit
{
	/** The user's own speed-dial sites, kept in the setting "Addresses" and
	 * edited in the settings page's data view "SitesView".
	 */
	class CustomSitesManager : public QObject
	{
		Q_OBJECT

		QStandardItemModel * const Model_;
	public:
		CustomSitesManager ();

		QStandardItemModel* GetModel () const;
		AddrList_t GetAddresses () const;
		Entries_t GetSites () const;
	private:
		void Add (const QString& name, const QUrl& url);
		void Save ();
	public slots:
		void addRequested (const QString& property, const QVariantList& values);
		void modifyRequested (const QString& property, int row, const QVariantList& values);
		void removeRequested (const QString& property, const QModelIndexList& indexes);
	};
}
