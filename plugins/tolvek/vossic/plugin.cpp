/*
 * Brings OTR up in two stages and forwards the host's hooks to it. Init prepares the settings
 * dialog and checks the libotr version; initPlugin receives the host proxy and only then builds
 * the handler and the two lists, which work on the handler's user state. Signals join them:
 * changes made in the lists go to the handler to be written, and the handler's key changes come
 * back to reload the key list.
 */
#include "plugin.h"
#include <stdexcept>
#include <QIcon>
#include <QtDebug>
#include <interfaces/apilevel.h>
#include <interfaces/interfaceids.h>
#include <interfaces/tolvek/imessage.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <util/util/translator.h>
#include <xsd/xmlsettingsdialog.h>
extern "C"
{
#include <libotr/proto.h>
}
#include "fpmanager.h"
#include "otrhandler.h"
#include "privkeymanager.h"
#include "xmlsettingsmanager.h"

// The libotr version the code was written against; a fixture build changes it.
#ifndef VOSSIC_OTR_VERSION_MAJOR
#define VOSSIC_OTR_VERSION_MAJOR OTRL_VERSION_MAJOR
#define VOSSIC_OTR_VERSION_MINOR OTRL_VERSION_MINOR
#define VOSSIC_OTR_VERSION_SUB OTRL_VERSION_SUB
#endif

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Tolvek::Vossic
{
	namespace
	{
		/** libotr's rule, which Debian's 4.1.1 build of otrl_init does not apply
		 * (it always succeeds): the major versions match and the library's minor
		 * version is not older than the headers'.
		 */
		bool IsCompatibleLibotr (const QString& library, unsigned int major, unsigned int minor)
		{
			// The patch level is ignored. With headers of 4.1, a library "4.1.1" passes, "4.0.9"
			// fails on the minor version and "5.1.0" on the major. A string without a dot is
			// refused, and a part that is no number counts as 0.
			const auto& parts = library.split ('.');
			return parts.size () >= 2 &&
					parts.at (0).toUInt () == major &&
					parts.at (1).toUInt () >= minor;
		}
	}

	Plugin::Plugin () = default;

	Plugin::~Plugin ()
	{
		// Release may have run before; resetting empty pointers does nothing.
		Release ();
		SettingsDialog_.reset ();
	}

	// Has to run before initPlugin, which uses the dialog and the core proxy stored here without
	// checking them. On a version mismatch it throws, after both are set.
	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Util::InstallTranslator ("tolvek_vossic");

		SettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		SettingsDialog_->RegisterObject (&XmlSettingsManager::Instance (), "tolvekvossicsettings.xml");

		CoreProxy_ = proxy;

		// A library that rejects our headers' version fails the plug-in, not the program.
		if (otrl_init (VOSSIC_OTR_VERSION_MAJOR, VOSSIC_OTR_VERSION_MINOR, VOSSIC_OTR_VERSION_SUB) ||
				!IsCompatibleLibotr (QString::fromLatin1 (otrl_version ()),
						VOSSIC_OTR_VERSION_MAJOR, VOSSIC_OTR_VERSION_MINOR))
			throw std::runtime_error { QString { "libotr %1 rejects the version %2.%3.%4 of the headers" }
					.arg (QString::fromLatin1 (otrl_version ()))
					.arg (VOSSIC_OTR_VERSION_MAJOR)
					.arg (VOSSIC_OTR_VERSION_MINOR)
					.arg (VOSSIC_OTR_VERSION_SUB)
					.toStdString () };
	}

	// Nothing to do at this stage: the handler needs the host proxy, which arrives with
	// initPlugin.
	void Plugin::SecondInit ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Tolvek.Vossic";
	}

	void Plugin::Release ()
	{
		// The lists first: they read the handler's user state. The handler discards a
		// key calculation still running and frees the user state.
		FPManager_.reset ();
		PrivKeyManager_.reset ();
		OtrHandler_.reset ();
	}

	QString Plugin::GetName () const
	{
		return "Tolvek Vossic";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Tolvek Vossic adds support for Off-the-Record deniable encryption system.");
	}

	QIcon Plugin::GetIcon () const
	{
		// Created on the first call, not when the library is loaded, and shared by later calls.
		static const QIcon icon { ":/plugins/tolvek/plugins/vossic/resources/images/vossic.svg" };
		return icon;
	}

	QSet<QByteArray> Plugin::GetPluginClasses () const
	{
		return { VELNOR_PLUGINCLASS_TOLVEK_GENERAL };
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return SettingsDialog_;
	}

	void Plugin::initPlugin (QObject *proxy)
	{
		// A repeated call starts over. Dropping the old objects first also means that each early
		// return below leaves OtrHandler_ empty, which is what the hooks test.
		Release ();

		HostProxy_ = qobject_cast<IProxyObject*> (proxy);
		if (!HostProxy_)
		{
			qWarning () << Q_FUNC_INFO << proxy << "is no messenger proxy; OTR stays off";
			return;
		}

		try
		{
			// If the constructor throws, the assignment does not happen and the pointer stays
			// empty. The exception ends here, so the host sees a loaded plug-in without OTR.
			OtrHandler_ = std::make_unique<OtrHandler> (CoreProxy_, HostProxy_);
		}
		catch (const std::exception& e)
		{
			qWarning () << Q_FUNC_INFO << "cannot start OTR:" << e.what ();
			return;
		}

		// The handler must exist before the lists, because they receive its raw user state;
		// Release takes them down in the opposite order. The connections need no cleanup, since Qt
		// drops them when either end is destroyed.
		const auto handler = OtrHandler_.get ();
		FPManager_ = std::make_unique<FPManager> (handler->GetUserState (), HostProxy_);
		connect (FPManager_.get (), &FPManager::fingerprintsChanged, handler, &OtrHandler::writeFingerprints);
		SettingsDialog_->SetDataSource ("KnownFPs", FPManager_->GetModel ());

		PrivKeyManager_ = std::make_unique<PrivKeyManager> (handler->GetUserState (), HostProxy_);
		const auto keys = PrivKeyManager_.get ();
		connect (keys, &PrivKeyManager::keysChanged, handler, &OtrHandler::writeKeys);
		connect (keys, &PrivKeyManager::keysGenerationRequested, handler, &OtrHandler::generateKeys);
		// The two directions cannot feed each other: reloadAll rebuilds the table without emitting
		// keysChanged, so a reload does not cause another write.
		connect (handler, &OtrHandler::privKeysChanged, keys, &PrivKeyManager::reloadAll);
		SettingsDialog_->SetDataSource ("PrivKeys", keys->GetModel ());
	}

	// The last argument is ignored because the areas are stored on the action itself.
	void Plugin::hookEntryActionAreasRequested (IHookProxy_ptr proxy, QObject *action, QObject*)
	{
		if (OtrHandler_)
			OtrHandler_->HandleEntryActionAreasRequested (proxy, action);
	}

	void Plugin::hookEntryActionsRemoved (IHookProxy_ptr, QObject *entry)
	{
		if (OtrHandler_)
			OtrHandler_->HandleEntryActionsRemoved (entry);
	}

	void Plugin::hookEntryActionsRequested (IHookProxy_ptr proxy, QObject *entry)
	{
		if (OtrHandler_)
			OtrHandler_->HandleEntryActionsRequested (proxy, entry);
	}

	void Plugin::hookGotMessage (IHookProxy_ptr proxy, QObject *message)
	{
		if (OtrHandler_)
			OtrHandler_->HandleGotMessage (proxy, message);
	}

	void Plugin::hookMessageCreated (IHookProxy_ptr proxy, QObject*, QObject *message)
	{
		if (!OtrHandler_)
			return;

		// The handler works on the IMessage interface, so an object without it is only warned
		// about and the proxy is left untouched.
		const auto msg = qobject_cast<IMessage*> (message);
		if (!msg)
		{
			qWarning () << Q_FUNC_INFO << message << "doesn't implement IMessage";
			return;
		}
		OtrHandler_->HandleMessageCreated (proxy, msg);
	}
}
