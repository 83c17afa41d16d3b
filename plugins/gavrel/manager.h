#pragma once

#include <functional>
#include <QList>
#include <QObject>
#include <QSslCertificate>

namespace Velnor::Gavrel
{
	class CertsModel;

	/** The CA certificates the process trusts: the system's minus those the user
	 * disabled plus those the user imported, applied as the default SSL
	 * configuration's CA list at construction and after every change. The
	 * disabled and imported certificates are kept in the files "blacklist" and
	 * "locals" of the data directory.
	 *
	 * Reading the system's certificates is slow (every file of the system's
	 * store), so a store whose system certificates Qt loads itself on demand
	 * leaves that loading on while nothing is disabled: the imported certificates
	 * are added beside it, and the system's are read when they are shown or the
	 * lists change.
	 */
	class Manager : public QObject
	{
		Q_OBJECT
	public:
		using SystemCertsSource_f = std::function<QList<QSslCertificate> ()>;
	private:
		SystemCertsSource_f SystemSource_;
		bool SystemsRead_ = false;

		QList<QSslCertificate> Systems_;
		QList<QSslCertificate> Blacklist_;
		QList<QSslCertificate> AllowedSystem_;
		QList<QSslCertificate> Locals_;

		CertsModel * const SystemCertsModel_;
		CertsModel * const LocalCertsModel_;
	public:
		/** How Qt's SSL layer comes to trust the system certificates. */
		enum class SystemTrust
		{
			/** Only through the CA list the store applies. */
			ByTheList,
			/** Qt loads them itself from the system's store when a handshake needs
			 * one, until a CA list is set.
			 */
			LoadedOnDemand
		};

		/** The operating system's CA certificates. */
		static QList<QSslCertificate> GetOSCertificates ();

		/** The store of the operating system's certificates, which Qt loads on demand.
		 *
		 * @throws std::runtime_error if the data directory cannot be made.
		 */
		Manager ();

		/** Reads the files and puts the CAs in force; the system certificates come from
		 * the source, read at once unless Qt trusts them on demand and none is disabled.
		 *
		 * @throws std::runtime_error if the data directory cannot be made.
		 */
		explicit Manager (const SystemCertsSource_f& systemSource, SystemTrust trust = SystemTrust::ByTheList);

		/** The system certificates' model, filled when first asked for. */
		CertsModel* GetSystemModel ();
		CertsModel* GetLocalModel () const;

		int AddCerts (const QList<QSslCertificate>& certs);
		void RemoveCert (const QSslCertificate& cert);
		void ToggleBlacklist (const QSslCertificate& cert, bool blacklist);
		bool IsBlacklisted (const QSslCertificate& cert) const;
	private:
		bool KeepLoadingOnDemand ();
		void ReadSystems ();
		void RecalcAllowed ();
		void ApplyCAs () const;
	};
}
