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
	 */
	class Manager : public QObject
	{
		Q_OBJECT

		QList<QSslCertificate> Systems_;
		QList<QSslCertificate> Blacklist_;
		QList<QSslCertificate> AllowedSystem_;
		QList<QSslCertificate> Locals_;

		CertsModel * const SystemCertsModel_;
		CertsModel * const LocalCertsModel_;
	public:
		using SystemCertsSource_f = std::function<QList<QSslCertificate> ()>;

		/** The operating system's CA certificates. */
		static QList<QSslCertificate> GetOSCertificates ();

		/** Reads the files and applies the CA list; the system certificates come from the
		 * source (the operating system's unless a test gives its own).
		 *
		 * @throws std::runtime_error if the data directory cannot be made.
		 */
		explicit Manager (const SystemCertsSource_f& systemSource = &GetOSCertificates);

		CertsModel* GetSystemModel () const;
		CertsModel* GetLocalModel () const;

		int AddCerts (const QList<QSslCertificate>& certs);
		void RemoveCert (const QSslCertificate& cert);
		void ToggleBlacklist (const QSslCertificate& cert, bool blacklist);
		bool IsBlacklisted (const QSslCertificate& cert) const;
	private:
		void RecalcAllowed ();
		void ApplyCAs () const;
	};
}
