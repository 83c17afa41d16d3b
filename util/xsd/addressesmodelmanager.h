#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <util/network/addresses.h>
#include "utilxsdconfig.h"

class QAbstractItemModel;
class QStandardItemModel;
class QDataStream;

namespace Velnor::Util
{
	class BaseSettingsManager;

	/** The listen addresses of a server component: host and port rows bound
	 * to its setting "ListenAddresses", edited by a settings page's data view.
	 */
	class UTIL_XSD_API AddressesModelManager : public QObject
	{
		Q_OBJECT

		QStandardItemModel * const Model_;
		BaseSettingsManager * const Settings_;
	public:
		AddressesModelManager (BaseSettingsManager *settings, int defaultPort, QObject *parent = nullptr);

		/** Registers AddrList_t with its stream operators; call it before the settings are loaded.
		 */
		static void RegisterTypes ();

		QAbstractItemModel* GetModel () const;
		AddrList_t GetAddresses () const;
		void SaveSettings () const;
		void AppendRow (const QPair<QString, QString>& address);
	public slots:
		void addRequested (const QString& property, const QVariantList& values);
		void removeRequested (const QString& property, const QModelIndexList& rows);
	private slots:
		void updateAvailInterfaces ();
	signals:
		void addressesChanged ();
	};

	/** Qt's stream form of a list of string pairs; a count beyond what the
	 * stream can hold is corrupt data.
	 */
	UTIL_XSD_API QDataStream& WriteAddrList (QDataStream& out, const AddrList_t& list);
	UTIL_XSD_API QDataStream& ReadAddrList (QDataStream& in, AddrList_t& list);
}
