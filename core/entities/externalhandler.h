#pragma once

#include <memory>

class QUrl;

namespace Velnor
{
	/** The operating system's handlers for URLs that no plug-in takes.
	 */
	class ExternalHandler
	{
	public:
		virtual ~ExternalHandler () {}

		virtual void OpenUrl (const QUrl& url) = 0;

		/** The handler in use; the desktop's own one unless replaced.
		 */
		static ExternalHandler& Current ();

		/** Replaces the handler in use; null brings back the desktop's one.
		 */
		static void Replace (std::shared_ptr<ExternalHandler> handler);
	};
}
