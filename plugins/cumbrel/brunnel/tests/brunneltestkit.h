/*
 * Runs the plug-in over a fake core with its secrets in memory, and reads and writes the settings
 * files it uses. SetUpApplication has to come first, because both stores are located by the
 * organisation name. A test then stores its records, puts secrets into a PluginWorld and calls
 * Start, which loads them; later it compares ReadRecords with the bytes Record builds.
 * WarningCollector takes over the message handler of the whole process while it lives.
 */
#pragma once

#include <memory>
#include <QCoreApplication>
#include <QInputDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <util/util/settingsformat.h>
#include <xsd/namedsettingsmanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/memorycredentialstore.h>
#include "../accountstore.h"
#include "../plugin.h"

namespace Velnor::Cumbrel::Brunnel::Test
{
	inline void SetUpApplication ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
	}

	/* Gives a new object at each call. Its destructor writes out what is still unsaved, so even a
	   temporary can change the store. */
	inline std::unique_ptr<QSettings> OpenAccountsStore ()
	{
		return std::make_unique<QSettings> (Util::GetIniSettingsFormat (), QSettings::UserScope,
				QCoreApplication::organizationName (), AccountStore::GetStoreName ());
	}

	inline std::unique_ptr<QSettings> OpenPluginSettings ()
	{
		return std::make_unique<QSettings> (Util::GetSettingsFormat (), QSettings::UserScope,
				QCoreApplication::organizationName (), Util::NamedSettingsManager::GetStoreName ("Cumbrel_Brunnel"));
	}

	/** Stores the records as the array "Accounts"; a null one gets no "SerializedData". */
	inline void WriteRecords (const QList<QByteArray>& records)
	{
		const auto store = OpenAccountsStore ();
		/* Writing a shorter array would leave the entries of a longer one behind, and StoredKeys
		   would still see them. */
		store->clear ();
		store->beginWriteArray ("Accounts", records.size ());
		for (int i = 0; i < records.size (); ++i)
		{
			store->setArrayIndex (i);
			/* Null and empty differ here: an empty record is still written, a null one leaves an
			   entry without its value. */
			if (!records.at (i).isNull ())
				store->setValue ("SerializedData", records.at (i));
		}
		store->endArray ();
		store->sync ();
	}

	inline QList<QByteArray> ReadRecords ()
	{
		const auto store = OpenAccountsStore ();
		QList<QByteArray> result;
		const int size = store->beginReadArray ("Accounts");
		for (int i = 0; i < size; ++i)
		{
			store->setArrayIndex (i);
			/* An entry without the value is read as a null array, so the result keeps its length
			   and positions. */
			result << store->value ("SerializedData").toByteArray ();
		}
		store->endArray ();
		return result;
	}

	/** The keys of the store, to see that nothing is left of removed accounts. */
	inline QStringList StoredKeys ()
	{
		return OpenAccountsStore ()->allKeys ();
	}

	/** The record of the name, trusted or not, with a user ID and a token field. */
	inline QByteArray Record (const QString& name, bool trusted = true,
			const QString& userId = "7", const QString& token = {}, qint8 version = 1)
	{
		QByteArray result;
		QDataStream out { &result, QIODevice::WriteOnly };
		/* The order and the types make up the format. A null string is written differently from an
		   empty one, so the default token matches only a null string. */
		out << version << name << trusted << userId << token;
		return result;
	}

	inline QStringList Names (const QObjectList& accounts)
	{
		QStringList result;
		for (const auto account : accounts)
			result << qobject_cast<Account*> (account)->AccountName ();
		return result;
	}

	/** Collects the warnings while it lives, but for the missing translation's. */
	class WarningCollector
	{
		/* The handler is a plain function pointer and cannot capture the collector, so it finds
		   the list through this static. One collector may live at a time: the end of an inner one
		   would leave the outer without its list. */
		static QStringList*& Current ()
		{
			static QStringList *current = nullptr;
			return current;
		}

		QtMessageHandler Previous_;
	public:
		QStringList Warnings_;

		WarningCollector ()
		{
			Current () = &Warnings_;
			Previous_ = qInstallMessageHandler ([] (QtMsgType type, const QMessageLogContext& context, const QString& text)
					{
						/* Messages of other types are dropped and not handed to the previous
						   handler. */
						if (type == QtWarningMsg && Current () && !text.contains ("could not load translation file"))
							*Current () << text;
						if (type == QtFatalMsg)
							abort ();
						Q_UNUSED (context)
					});
		}

		~WarningCollector ()
		{
			qInstallMessageHandler (Previous_);
			Current () = nullptr;
		}

		int Count (const QString& part) const
		{
			return Warnings_.filter (part).size ();
		}
	};

	/** The plug-in over a fake core, its tokens in memory. */
	struct PluginWorld
	{
		/* Shared with the plug-in, so a test can put secrets in before Start and look at them
		   afterwards. */
		std::shared_ptr<TestSupport::MemoryCredentialStore> Credentials_ = std::make_shared<TestSupport::MemoryCredentialStore> ();
		TestSupport::FakeCoreProxy_ptr Proxy_ = TestSupport::FakeCoreProxy::Make ();
		std::unique_ptr<Plugin> Plugin_;
		std::unique_ptr<QSignalSpy> Added_;
		std::unique_ptr<QSignalSpy> Removed_;

		/** Makes the plug-in; the spies see what Init announces. */
		void Start ()
		{
			/* Set before Init, so that it also holds for what Init hands over. */
			Proxy_->GetFakeEntityManager ()->Dispatch_ = false;
			Plugin_ = std::make_unique<Plugin> (Credentials_);
			Added_ = std::make_unique<QSignalSpy> (Plugin_.get (), &Plugin::accountAdded);
			Removed_ = std::make_unique<QSignalSpy> (Plugin_.get (), &Plugin::accountRemoved);
			Plugin_->Init (Proxy_);
		}

		/* A world that was never started has no plug-in to release. Otherwise Release comes before
		   the destruction, while the core proxy is still there. */
		~PluginWorld ()
		{
			if (Plugin_)
				Plugin_->Release ();
			Plugin_.reset ();
		}

		Account* Find (const QString& name) const
		{
			for (const auto object : Plugin_->ListStorageAccounts ())
				if (const auto account = qobject_cast<Account*> (object); account->AccountName () == name)
					return account;
			return nullptr;
		}
	};
}
