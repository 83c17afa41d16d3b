/*
 * Combines the system's CA certificates, the user's imports and the user's blacklist into the CA
 * list that Qt uses by default. A change goes through the member lists, the models, the files and
 * ApplyCAs (). ReadSystems () has to run before ApplyCAs (), which would otherwise set a list
 * without the system's certificates. What was done to Qt's defaults is recorded per process, so
 * several stores share that record.
 */
#include "manager.h"
#include <QSet>
#include <QSslConfiguration>
#include <QSslSocket>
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

		// What the stores of this process did to Qt's default CA list: once a list is
		// set, Qt no longer loads the system's certificates on demand.
		struct DefaultCAsState
		{
			bool ListSet_ = false;
			QList<QSslCertificate> AddedBesideOnDemand_;
		};

		DefaultCAsState& GetDefaultCAsState ()
		{
			static DefaultCAsState state;
			return state;
		}
	}

	QList<QSslCertificate> Manager::GetOSCertificates ()
	{
		return QSslConfiguration::systemCaCertificates ();
	}

	Manager::Manager ()
	: Manager { &GetOSCertificates, SystemTrust::LoadedOnDemand }
	{
	}

	Manager::Manager (const SystemCertsSource_f& systemSource, SystemTrust trust)
	: SystemSource_ { systemSource }
	, SystemCertsModel_ { new CertsModel { this } }
	, LocalCertsModel_ { new CertsModel { this } }
	{
		// Both lists are needed by the decision below: the blacklist can rule out loading on
		// demand, and the imports are what gets added beside it.
		Load (LocalsFile, Locals_);
		Load (BlacklistFile, Blacklist_);

		if (trust != SystemTrust::LoadedOnDemand || !KeepLoadingOnDemand ())
		{
			ReadSystems ();
			ApplyCAs ();
		}

		LocalCertsModel_->ResetCerts (Locals_);
	}

	// Tries to leave Qt's loading on demand in place and adds the imports beside it. False means
	// that the caller has to set a full list.
	bool Manager::KeepLoadingOnDemand ()
	{
		// Qt's own loading would bring a disabled certificate back.
		auto& state = GetDefaultCAsState ();
		if (!Blacklist_.isEmpty () || state.ListSet_)
			return false;
		// A certificate added earlier but no longer imported can't be taken back singly; only
		// setting a full list drops it.
		for (const auto& cert : state.AddedBesideOnDemand_)
			if (!Locals_.contains (cert))
				return false;

		QList<QSslCertificate> missing;
		// Adds just what is new: with A already added and A and B imported, only B is passed on.
		for (const auto& cert : Locals_)
			if (!state.AddedBesideOnDemand_.contains (cert))
				missing << cert;
		if (!missing.isEmpty ())
		{
			// QSslConfiguration::addCaCertificates would end the loading on demand; this does not.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
			QSslSocket::addDefaultCaCertificates (missing);
QT_WARNING_POP
			state.AddedBesideOnDemand_ += missing;
		}
		return true;
	}

	// Runs once per store; later calls return at once, so callers needn't check.
	void Manager::ReadSystems ()
	{
		if (SystemsRead_)
			return;
		SystemsRead_ = true;

		QSet<QByteArray> seenPems;
		for (const auto& cert : SystemSource_ ())
		{
			// Certificates with the same PEM text count as one, and the first is kept.
			const auto& pem = cert.toPem ();
			if (seenPems.contains (pem))
				continue;
			seenPems << pem;
			Systems_ << cert;
		}

		// The model learns the blacklist while it is still empty, so its rows appear in the right
		// colour from the start.
		for (const auto& cert : Blacklist_)
			SystemCertsModel_->SetBlacklisted (cert, true);
		RecalcAllowed ();
		SystemCertsModel_->ResetCerts (Systems_);
	}

	CertsModel* Manager::GetSystemModel ()
	{
		ReadSystems ();
		return SystemCertsModel_;
	}

	CertsModel* Manager::GetLocalModel () const
	{
		return LocalCertsModel_;
	}

	int Manager::AddCerts (const QList<QSslCertificate>& certs)
	{
		// Needed both for the duplicate check against Systems_ and for the list applied at the
		// end.
		ReadSystems ();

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

		// The file and the CA list are updated once for the whole batch, and not at all if nothing
		// was added.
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

		ReadSystems ();
		Locals_.removeAt (pos);
		LocalCertsModel_->RemoveCert (cert);
		Save (LocalsFile, Locals_);
		ApplyCAs ();
	}

	void Manager::ToggleBlacklist (const QSslCertificate& cert, bool blacklist)
	{
		if (cert.isNull ())
			return;

		ReadSystems ();
		if (blacklist)
		{
			// A repeated request changes nothing and so neither writes the file nor applies the
			// list again.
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
		// With system certificates A, B and C, B disabled and D imported, the list is A, C, D.
		config.setCaCertificates (AllowedSystem_ + Locals_);
		QSslConfiguration::setDefaultConfiguration (config);

		auto& state = GetDefaultCAsState ();
		state.ListSet_ = true;
		// The new list replaces whatever was added beside the loading on demand.
		state.AddedBesideOnDemand_.clear ();
	}
}
