#pragma once

#include <QObject>
#include <QModelIndexList>
#include <QUrl>
#include <QVariantList>

class QStandardItemModel;

namespace Velnor::Tollamer
{
	class ServiceCatalogue;

	/** The accounts (service and login), as the settings page's data view shows them and
	 * as the store keeps them.
	 */
	class AccountsManager : public QObject
	{
		Q_OBJECT

		const ServiceCatalogue& Catalogue_;
		QStandardItemModel * const Model_;
	public:
		explicit AccountsManager (const ServiceCatalogue& catalogue, QObject *parent = nullptr);

		QStandardItemModel* GetModel () const;

		void LoadAccounts ();
	private:
		void AddAccount (const QVariantList& values);
		void SaveAccounts () const;
	public slots:
		void addRequested (const QString& property, const QVariantList& values);
		void removeRequested (const QString& property, const QModelIndexList& rows);
	signals:
		void accountAdded (const QUrl& url, const QString& login);
		void accountRemoved (const QUrl& url, const QString& login);
	};
}
