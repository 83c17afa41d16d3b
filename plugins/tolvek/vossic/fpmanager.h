#pragma once

#include <QHash>
#include <QModelIndexList>
#include <QObject>
extern "C"
{
#include <libotr/proto.h>
#include <libotr/userstate.h>
}

class QAbstractItemModel;
class QStandardItem;
class QStandardItemModel;

namespace Velnor::Tolvek
{
	class IProxyObject;
}

namespace Velnor::Tolvek::Vossic
{
	/** The known contact fingerprints of the settings page ("KnownFPs"): a tree
	 * of accounts, contacts and fingerprints built from the libotr user state on
	 * request; deleting rows forgets the fingerprints in libotr.
	 */
	class FPManager : public QObject
	{
		Q_OBJECT

		const OtrlUserState UserState_;
		IProxyObject * const HostProxy_;
		QStandardItemModel * const Model_;

		struct EntryInfo
		{
			QList<QStandardItem*> Items_;
		};

		struct AccountInfo
		{
			QStandardItem *Item_ = nullptr;
			QHash<QString, EntryInfo> Entries_;
		};
		QHash<QString, AccountInfo> Accounts_;

		bool ReloadScheduled_ = false;
	public:
		enum Role
		{
			KindRole = Qt::UserRole + 1,
			EntryIdRole,
			AccountIdRole,
			ProtocolIdRole,
			FingerprintRole
		};

		enum Kind
		{
			AccountKind,
			EntryKind,
			FingerprintKind
		};

		FPManager (OtrlUserState state, IProxyObject *proxy, QObject *parent = nullptr);

		QAbstractItemModel* GetModel () const;
		bool IsReloadScheduled () const;
	public slots:
		void reloadAll ();
		void scheduleReload ();
		void removeRequested (const QString& property, const QModelIndexList& indexes);
		void customButtonPressed (const QString& property, const QByteArray& button, int row);
	signals:
		void fingerprintsChanged ();
	};
}
