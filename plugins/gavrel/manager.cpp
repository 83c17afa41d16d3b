#include "manager.h"
#include <QSet>
#include <QSslConfiguration>
#include <QtDebug>
#include <util/util/signature.h>
#include "certfiles.h"
#include "certsmodel.h"

namespace Velnor::Gavrel
{
	namespace
	{
		const QString LocalsFile = "locals";
		const QString BlacklistFile = "blacklist";
	}

	QList<QSslCertificate> Manager::GetOSCertificates ()
	{
		return QSslConfiguration::systemCaCertificates ();
	}

	Manager::Manager (const SystemCertsSource_f& systemSource)
	: SystemCertsModel_ { new CertsModel { this } }
	, LocalCertsModel_ { new CertsModel { this } }
	{
		QSet<QByteArray> seenPems;
		for (const auto& cert : systemSource ())
		{
			const auto& pem = cert.toPem ();
			if (seenPems.contains (pem))
				continue;
			seenPems << pem;
			Systems_ << cert;
		}

		Load (LocalsFile, Locals_);
		Load (BlacklistFile, Blacklist_);

		for (const auto& cert : Blacklist_)
			SystemCertsModel_->SetBlacklisted (cert, true);

		RecalcAllowed ();
		ApplyCAs ();

		SystemCertsModel_->ResetCerts (Systems_);
		LocalCertsModel_->ResetCerts (Locals_);
	}

	CertsModel* Manager::GetSystemModel () const
	{
		return SystemCertsModel_;
	}

	CertsModel* Manager::GetLocalModel () const
	{
		return LocalCertsModel_;
	}

	int Manager::AddCerts (const QList<QSslCertificate>& certs)
	{
		int added = 0;
		for (const auto& cert : certs)
		{
			if (cert.isNull ())
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "the certificate is null"
						<< cert;
				continue;
			}

			if (Systems_.contains (cert) || Locals_.contains (cert))
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "certificate is already added"
						<< cert;
				continue;
			}

			Locals_ << cert;
			LocalCertsModel_->AddCert (cert);
			++added;
		}

		if (added)
		{
			Save (LocalsFile, Locals_);
			ApplyCAs ();
		}
		return added;
	}

	void Manager::RemoveCert (const QSslCertificate& cert)
	{
		const auto pos = Locals_.indexOf (cert);
		if (pos < 0)
			return;

		Locals_.removeAt (pos);
		LocalCertsModel_->RemoveCert (cert);
		Save (LocalsFile, Locals_);
		ApplyCAs ();
	}

	void Manager::ToggleBlacklist (const QSslCertificate& cert, bool blacklist)
	{
		if (cert.isNull ())
			return;

		if (blacklist)
		{
			if (Blacklist_.contains (cert))
				return;
			Blacklist_ << cert;
		}
		else if (!Blacklist_.removeOne (cert))
			return;

		SystemCertsModel_->SetBlacklisted (cert, blacklist);
		RecalcAllowed ();
		ApplyCAs ();
		Save (BlacklistFile, Blacklist_);
	}

	bool Manager::IsBlacklisted (const QSslCertificate& cert) const
	{
		return Blacklist_.contains (cert);
	}

	void Manager::RecalcAllowed ()
	{
		AllowedSystem_.clear ();
		for (const auto& cert : Systems_)
			if (!Blacklist_.contains (cert))
				AllowedSystem_ << cert;
	}

	void Manager::ApplyCAs () const
	{
		// Setting the list also stops Qt from loading roots on demand from OpenSSL's
		// directories, which would bring a disabled CA back.
		auto config = QSslConfiguration::defaultConfiguration ();
		config.setCaCertificates (AllowedSystem_ + Locals_);
		QSslConfiguration::setDefaultConfiguration (config);
	}
}
