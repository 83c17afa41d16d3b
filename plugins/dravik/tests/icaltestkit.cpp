/*
 * Helpers shared by the iCalendar tests: they turn items into comparable text, answer file
 * dialogs, run the child program and read or write whole files. The dialog helper returns at once
 * and acts later, when the dialog is up, so it has to be called before the code that opens the
 * dialog.
 */
#include "icaltestkit.h"
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QtDebug>
#include <interfaces/core/itagsmanager.h>
#include <tests/support/childprocess.h>
#include <tests/support/modalanswerer.h>

namespace Velnor::Dravik::Test
{
	QString DescribeTime (const QDateTime& dt)
	{
		if (dt.isNull ())
			return "null";
		const auto& wall = dt.toString ("yyyy-MM-dd HH:mm:ss");
		return dt.timeSpec () == Qt::LocalTime ?
				wall + " local" :
				wall + " timespec " + QString::number (dt.timeSpec ());
	}

	QString DescribeItem (const TodoItem& item, const ITagsManager& tags)
	{
		QStringList names;
		// Names are used rather than ids, so items from different tag managers can be compared.
		for (const auto& id : item.GetTagIDs ())
			names << tags.GetTag (id);
		return QStringList
		{
			item.GetID (),
			item.GetTitle (),
			item.GetComment (),
			names.join (','),
			DescribeTime (item.GetCreated ()),
			DescribeTime (item.GetDue ()),
			QString::number (item.GetPercentage ())
		}.join (" | ");
	}

	QStringList DescribeItems (const QList<TodoItem_ptr>& items, const ITagsManager& tags)
	{
		QStringList result;
		for (const auto& item : items)
			result << DescribeItem (*item, tags);
		return result;
	}

	QPointer<QTimer> AnswerFileDialog (const QString& path, std::function<void ()> then)
	{
		// Path and callback are captured by value, as the handler runs after this function has
		// returned.
		return TestSupport::AnswerNextModal ([path, then] (QWidget *modal)
				{
					const auto dialog = qobject_cast<QFileDialog*> (modal);
					if (!dialog)
					{
						qWarning () << "expected a file dialog, got" << modal;
						modal->close ();
						return;
					}
					if (path.isEmpty ())
						dialog->reject ();
					else
					{
						// Typed, so that a path the dialog cannot browse to is taken as it is.
						dialog->setOption (QFileDialog::DontConfirmOverwrite);
						dialog->findChild<QLineEdit*> ("fileNameEdit")->setText (path);
						// accept is a protected slot, hence the call by name.
						QMetaObject::invokeMethod (dialog, "accept");
					}
					// Runs while the file dialog's answer is still being handled, before its
					// caller goes on, which makes it the place to arm an answer for the next
					// dialog.
					if (then)
						then ();
				});
	}

	bool RunICalChild (const QString& zone, const QStringList& args, QByteArray& out)
	{
		Sandbox sandbox;
		sandbox.SetProgram (QStringLiteral (DRAVIK_ICAL_CHILD));
		sandbox.SetVariable ("TZ", zone);
		QByteArray err;
		const auto code = sandbox.Run (args, &out, &err);
		// A non-zero exit code counts as failure, and the child's error output is logged to
		// explain it.
		if (code)
			qWarning () << "the child failed with" << code << err;
		return !code;
	}

	QString WriteFile (const QString& path, const QByteArray& data)
	{
		QFile file { path };
		file.open (QIODevice::WriteOnly);
		file.write (data);
		return path;
	}

	QByteArray ReadFile (const QString& path)
	{
		QFile file { path };
		file.open (QIODevice::ReadOnly);
		return file.readAll ();
	}
}
