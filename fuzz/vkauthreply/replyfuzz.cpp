// Hands an address, as a redirect's Location or the login view gives it, to
// VkAuthManager::CheckReply and CheckError. The blank page ends the authorisation with the
// key of its fragment, the error page with its error, any other address with nothing; the
// key is never logged and a key that arrived is announced once, with the key itself.
//
// Input: the address as UTF-8 text, read as Qt reads a Location header (tolerant).
#include <QCoreApplication>
#include <QUrlQuery>
#include <interfaces/core/ientitymanager.h>
#include <util/svcauth/vkauthmanager.h>
#include <xsd/namedsettingsmanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include "../fuzzsupport.h"

using namespace Velnor;
using Velnor::Util::SvcAuth::VkAuthManager;
using Velnor::Util::SvcAuth::VkEndpoints;

namespace
{
	// Kept to the end of the process: libFuzzer leaves through exit ().
	TestSupport::FakeCoreProxy_ptr *Proxy;
	VkEndpoints *Endpoints;
	QStringList *Messages;

	void KeepMessages (QtMsgType, const QMessageLogContext&, const QString& text)
	{
		*Messages << text;
	}

	// A key this long that is not a number cannot turn up in a message by chance.
	bool IsRecognisable (const QString& key)
	{
		bool number = false;
		key.toLongLong (&number);
		return key.size () >= 8 && !number;
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	QCoreApplication::setOrganizationName ("VelnorFuzz");
	QCoreApplication::setApplicationName ("vkauthreply");
	Messages = new QStringList;
	qInstallMessageHandler (KeepMessages);

	Proxy = new TestSupport::FakeCoreProxy_ptr { TestSupport::FakeCoreProxy::Make () };
	// The visit report goes out with the first key of a manager.
	const auto coreSettings = new Util::NamedSettingsManager { "FuzzCore" };
	coreSettings->setProperty ("TrackVK", true);
	(*Proxy)->SettingsManager_ = coreSettings;
	(*Proxy)->GetFakeEntityManager ()->Dispatch_ = false;

	// Loopback, and nothing is ever sent: the event loop does not run.
	Endpoints = new VkEndpoints;
	Endpoints->Authorize_ = QUrl { "http://127.0.0.1:9/authorize" };
	Endpoints->Api_ = QUrl { "http://127.0.0.1:9/" };
	Endpoints->BlankPage_ = QUrl { "http://127.0.0.1:9/blank.html" };
	Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Fuzz::RequireInitialised ();
	const QUrl url { QString::fromUtf8 (reinterpret_cast<const char*> (data), static_cast<int> (size)), QUrl::TolerantMode };

	const QDateTime now { QDate { 2026, 1, 1 }, QTime { 12, 0 } };
	const auto em = (*Proxy)->GetFakeEntityManager ();
	const auto isError = url.path (QUrl::FullyDecoded) == "/error";
	const auto isBlank = url.scheme () == "http" && url.host () == "127.0.0.1" && url.port () == 9 &&
			url.path (QUrl::FullyDecoded) == "/blank.html";

	{
		Messages->clear ();
		em->HandleCalls_.clear ();
		VkAuthManager manager { "fuzz", "4242", { "friends", "audio" }, {}, *Proxy, nullptr, nullptr,
				*Endpoints, [now] { return now; } };
		QStringList announced;
		QObject::connect (&manager,
				&VkAuthManager::gotAuthKey,
				[&announced] (const QString& key) { announced << key; });

		const auto ended = manager.CheckReply (url);
		VELNOR_FUZZ_CHECK (ended == (isBlank || isError));
		if (!ended)
			VELNOR_FUZZ_CHECK (announced.isEmpty () && em->HandleCalls_.isEmpty () && !manager.IsAuthenticated ());

		if (isBlank)
		{
			VELNOR_FUZZ_CHECK (announced.size () <= 1);
			const auto& key = announced.value (0);
			// Received now, so it holds unless its lifetime is not positive.
			const auto lifetime = QUrlQuery { url.toString (QUrl::FullyEncoded).replace ('#', '?') }
					.queryItemValue ("expires_in").toInt ();
			VELNOR_FUZZ_CHECK (manager.IsAuthenticated () == (!key.isEmpty () && lifetime >= 0));
			if (IsRecognisable (key))
				for (const auto& message : *Messages)
					VELNOR_FUZZ_CHECK (!message.contains (key));
		}
		if (isError && !isBlank)
		{
			VELNOR_FUZZ_CHECK (announced.isEmpty () && !manager.IsAuthenticated ());
			// Error 2 starts again without cookies; any other is told to the user once.
			const auto err = QUrlQuery { url }.queryItemValue ("err").toInt ();
			VELNOR_FUZZ_CHECK (em->HandleCalls_.size () == (err == 2 ? 0 : 1));
		}
	}

	{
		em->HandleCalls_.clear ();
		VkAuthManager manager { "fuzz", "4242", {}, {}, *Proxy, nullptr, nullptr, *Endpoints, [now] { return now; } };
		VELNOR_FUZZ_CHECK (manager.CheckError (url) == isError);
		VELNOR_FUZZ_CHECK (!manager.IsAuthenticated ());
	}
	return 0;
}
