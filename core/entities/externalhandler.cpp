/*
 * Keeps one replaceable, process-wide object that opens URLs, by default through the desktop's
 * services.
 */
#include "entities/externalhandler.h"
#include <QDesktopServices>
#include <QUrl>

namespace Velnor
{
	namespace
	{
		class DesktopHandler : public ExternalHandler
		{
		public:
			void OpenUrl (const QUrl& url) override
			{
				QDesktopServices::openUrl (url);
			}
		};

		// Returns a reference to the shared pointer itself so that Replace can assign to it; a
		// reference obtained earlier from Current may dangle after that.
		std::shared_ptr<ExternalHandler>& CurrentHandler ()
		{
			static std::shared_ptr<ExternalHandler> handler = std::make_shared<DesktopHandler> ();
			return handler;
		}
	}

	ExternalHandler& ExternalHandler::Current ()
	{
		return *CurrentHandler ();
	}

	void ExternalHandler::Replace (std::shared_ptr<ExternalHandler> handler)
	{
		CurrentHandler () = handler ? std::move (handler) : std::make_shared<DesktopHandler> ();
	}
}
