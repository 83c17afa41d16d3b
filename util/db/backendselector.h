#pragma once

#include <functional>
#include <memory>
#include <QWidget>
#include "dbconfig.h"

class QSettings;

namespace Ui
{
	class BackendSelector;
}

namespace Velnor::Util
{
	class BaseSettingsManager;
	class ICredentialStore;

	/** A settings page on which a component chooses where it keeps its data:
	 * an SQLite file (with its tuning) or a PostgreSQL or MySQL server.
	 *
	 * Every value but the two passwords is a property of the settings manager;
	 * the passwords are kept in the credential store, never in the plain
	 * settings. A password found in the plain settings (left by an earlier
	 * version) is moved to the store and blanked there.
	 *
	 * A server back-end is offered only when its Qt Sql driver is available.
	 */
	class UTIL_DB_API BackendSelector : public QWidget
	{
		Q_OBJECT
	public:
		using DriverCheck_f = std::function<bool (const QString&)>;
	private:
		const std::unique_ptr<Ui::BackendSelector> Ui_;
		BaseSettingsManager * const Manager_;
		const std::shared_ptr<ICredentialStore> Credentials_;

		QString LoadedPostgresPassword_;
		QString LoadedMysqlPassword_;
	public:
		/** An empty driver check asks QSqlDatabase::isDriverAvailable ().
		 */
		BackendSelector (BaseSettingsManager *manager,
				std::shared_ptr<ICredentialStore> credentials,
				QWidget *parent = nullptr,
				const DriverCheck_f& driverCheck = {});
		~BackendSelector () override;

		/** Loads every setting into its widget.
		 */
		void FillUI ();

		/** The key under which the store keeps the password of the given
		 * settings key for the settings store.
		 */
		static QString GetCredentialKey (const QSettings& settings, const QString& key);
	public slots:
		void accept ();
		void reject ();
	private:
		QString ReadPassword (const QString& key);
		bool WritePassword (const QString& key, const QString& password, QStringList& errors);
		void ShowPasswordErrors (const QStringList& errors);
	};
}
