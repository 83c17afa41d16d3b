#pragma once

#include <QModelIndexList>
#include <QObject>
extern "C"
{
#include <libotr/proto.h>
#include <libotr/userstate.h>
}

class QAbstractItemModel;
class QStandardItemModel;

namespace Velnor::Tolvek
{
	class IProxyObject;
}

namespace Velnor::Tolvek::Vossic
{
	/** The accounts' private keys of the settings page ("PrivKeys"): one row per
	 * host account with its key's fingerprint; keys are generated through the
	 * handler and deleted from the libotr user state.
	 */
	class PrivKeyManager : public QObject
	{
		Q_OBJECT

		const OtrlUserState UserState_;
		IProxyObject * const HostProxy_;
		QStandardItemModel * const Model_;
	public:
		enum Role
		{
			AccountIdRole = Qt::UserRole + 1,
			ProtocolIdRole
		};

		PrivKeyManager (OtrlUserState state, IProxyObject *proxy, QObject *parent = nullptr);

		QAbstractItemModel* GetModel () const;
	public slots:
		void reloadAll ();
		void removeRequested (const QString& property, QModelIndexList indexes);
		void customButtonPressed (const QString& property, const QByteArray& button, int row);
	signals:
		void keysChanged ();
		void keysGenerationRequested (const QString& account, const QString& protocol);
	};
}
