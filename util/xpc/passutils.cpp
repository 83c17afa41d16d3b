/*
 * Looks passwords up in the persistent storages and asks the user when none is found. Both
 * GetPassword overloads read through GetPasswordHelper, which reduces the value found by
 * GetPersistentData to one string; there a null string means nothing usable is stored, while an
 * empty one counts as a password. The blocking overload saves what the user enters, and the other
 * passes it to a continuation.
 */
#include "passutils.h"
#include <memory>
#include <optional>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QtDebug>
#include <interfaces/ipersistentstorageplugin.h>
#include <interfaces/core/ipluginsmanager.h>
#include <util/sll/slotclosure.h>
#include <util/util/signature.h>

// The rest of the system names the proxy type without its namespace in its logs.
using ICoreProxy_ptr = Velnor::ICoreProxy_ptr;

namespace Velnor::Util
{
	namespace
	{
		QList<IPersistentStoragePlugin*> GetStoragePlugins (const ICoreProxy_ptr& proxy)
		{
			// A null proxy ends up as an empty plug-in list, so reads find nothing and saves do
			// nothing.
			const auto manager = proxy ? proxy->GetPluginsManager () : nullptr;
			if (!manager)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "no plugins manager";
				return {};
			}

			return manager->GetAllOfInterface<IPersistentStoragePlugin*> ();
		}

		QString GetPasswordHelper (const QByteArray& key, const ::ICoreProxy_ptr& proxy)
		{
			const auto& result = GetPersistentData (key, proxy);
			if (!result.isValid ())
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "invalid result for key"
						<< key;
				return {};
			}

			switch (result.type ())
			{
			case QVariant::String:
				return result.toString ();
			case QVariant::StringList:
			{
				const auto& list = result.toStringList ();
				// A stored list of "a" and "b" gives "a"; an empty list gives a null string and so
				// leads to the dialog.
				return list.isEmpty () ? QString () : list.first ();
			}
			case QVariant::List:
			{
				const auto& list = result.toList ();
				return list.isEmpty () ? QString () : list.first ().toString ();
			}
			default:
				qWarning () << VELNOR_FUNC_INFO
						<< "unknown result type"
						<< result.type ()
						<< "for key"
						<< key;
				return {};
			}
		}

		const QString DialogTitle = QStringLiteral ("Velnor");
	}

	QVariant GetPersistentData (const QByteArray& key, const ICoreProxy_ptr& proxy)
	{
		for (const auto plugin : GetStoragePlugins (proxy))
		{
			const auto& storage = plugin->RequestStorage ();
			if (!storage)
				continue;

			const auto& value = storage->Get (key);
			// A null value does not end the search, so the next storage is still asked.
			if (!value.isNull ())
				return value;
		}

		return {};
	}

	void SavePassword (const QString& password, const QString& key, const ICoreProxy_ptr& proxy)
	{
		const auto& utf8Key = key.toUtf8 ();
		for (const auto plugin : GetStoragePlugins (proxy))
			if (const auto& storage = plugin->RequestStorage ())
				storage->Set (utf8Key, password);
	}

	QString GetPassword (const QString& key, const QString& dialogText, const ICoreProxy_ptr& proxy, bool useStored)
	{
		if (useStored)
		{
			const auto& stored = GetPasswordHelper (key.toUtf8 (), proxy);
			if (!stored.isNull ())
				return stored;
		}

		bool ok = false;
		auto result = QInputDialog::getText (nullptr,
				DialogTitle,
				dialogText,
				QLineEdit::Password,
				{},
				&ok);
		// The flag, not the text, tells a cancel from an accepted empty entry.
		if (!ok)
			return {};

		// Callers take a null string for a cancel, so an accepted empty entry has to be made empty
		// but not null before it is saved and returned.
		if (result.isNull ())
			result = QLatin1String ("");

		SavePassword (result, key, proxy);
		return result;
	}

	void GetPassword (const QString& key,
			const QString& dialogText,
			const ICoreProxy_ptr& proxy,
			const EitherCont<void (), void (QString)>& cont,
			QObject *depender,
			bool useStored)
	{
		if (useStored)
		{
			const auto& stored = GetPasswordHelper (key.toUtf8 (), proxy);
			if (!stored.isNull ())
			{
				cont.Right (stored);
				return;
			}
		}

		const auto dialog = new QInputDialog;
		dialog->setInputMode (QInputDialog::TextInput);
		dialog->setWindowTitle (DialogTitle);
		dialog->setLabelText (dialogText);
		dialog->setTextEchoMode (QLineEdit::Password);
		// The dialog has no parent to delete it, so it must delete itself when it closes.
		dialog->setAttribute (Qt::WA_DeleteOnClose);

		// The caller's continuations go with the depender, not with the dialog's deferred
		// deletion: their code may lie in a module that is unloaded right after (a plug-in
		// released at quit with the dialog open). The dialog may still be answered between
		// the depender's death and its own deletion: then nothing is called.
		using Cont_t = EitherCont<void (), void (QString)>;
		// The three lambdas below share this one optional, so a reset in the first is seen by the
		// other two.
		const auto conts = std::make_shared<std::optional<Cont_t>> (cont);
		if (depender)
			QObject::connect (depender,
					&QObject::destroyed,
					dialog,
					[dialog, conts]
					{
						// Emptied before the dialog is touched, so whatever signal the dialog
						// still emits finds nothing to call.
						conts->reset ();
						dialog->hide ();
						dialog->deleteLater ();
					});

		// A dialog ends with either accepted or rejected, so one answer runs one of these two
		// closures.
		new SlotClosure<DeleteLaterPolicy>
		{
			[dialog, conts]
			{
				if (!*conts)
					return;

				// A copy, alive while it runs even if it destroys the depender.
				const auto current = **conts;
				const auto& text = dialog->textValue ();
				if (text.isEmpty ())
					current.Left ();
				else
					current.Right (text);
			},
			dialog,
			SIGNAL (accepted ()),
			dialog
		};

		new SlotClosure<DeleteLaterPolicy>
		{
			[conts]
			{
				if (!*conts)
					return;

				// Copied for the same reason as in the closure above.
				const auto current = **conts;
				current.Left ();
			},
			dialog,
			SIGNAL (rejected ()),
			dialog
		};

		dialog->show ();
	}
}
