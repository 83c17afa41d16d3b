#pragma once

#include <functional>
#include <memory>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <interfaces/core/icoreproxy.h>

class QInputDialog;

namespace Velnor::Util
{
	class ICredentialStore;
}

namespace Velnor::Tollamer
{
	class WindowShownGate;

	/** The accounts' passwords, kept in the credential store (the desktop's keyring) and, for
	 * the run, in memory: the user is asked for a password at most once a run, and again only
	 * when the service rejected it.
	 *
	 * A prompt waits until the main window has been shown. A password the credential store
	 * cannot keep serves the rest of the run, and the user is told so, once.
	 */
	class PasswordKeeper : public QObject
	{
		Q_OBJECT

		const std::shared_ptr<Util::ICredentialStore> Store_;
		const ICoreProxy_ptr Proxy_;
		WindowShownGate * const Gate_;

		QHash<QString, QString> Known_;

		struct Waiter
		{
			bool HasDepender_;
			QPointer<QObject> Depender_;
			std::function<void (QString)> Cont_;
		};
		/** The requests waiting for the user, by key: one prompt a key. */
		QHash<QString, QList<Waiter>> Waiting_;

		/** Deleted with the keeper: their answers call into the plug-in's code. */
		QList<QPointer<QInputDialog>> Prompts_;

		bool ToldNotSaved_ = false;
	public:
		PasswordKeeper (std::shared_ptr<Util::ICredentialStore> store,
				const ICoreProxy_ptr& proxy,
				QObject *parent = nullptr);
		~PasswordKeeper () override;

		/** Calls cont with the password of the key: the known one unless the service rejected
		 * it, else what the user enters at the prompt, or a null string when the user cancels
		 * or enters nothing. A known password is given at once. Once a depender given is
		 * gone, cont is not called.
		 */
		void Request (const QString& key,
				const QString& prompt,
				bool rejected,
				QObject *depender,
				std::function<void (QString)> cont);
	private:
		QString Find (const QString& key) const;
		void Ask (const QString& key, const QString& prompt);
		void Answer (const QString& key, const QString& password);
		void Keep (const QString& key, const QString& password);
	};
}
