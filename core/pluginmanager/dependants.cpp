/*
 * Works out which plug-ins would be lost along with a given one and puts that list to the user.
 * Find calculates the order of one PluginTreeBuilder twice, with and without the object, and
 * returns the difference; ConfirmDisabling turns such a set into a yes or no.
 */
#include "pluginmanager/dependants.h"
#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>
#include <interfaces/iinfo.h>
#include "pluginmanager/plugintreebuilder.h"

namespace Velnor::Dependants
{
	namespace
	{
		QString Tr (const char *text)
		{
			return QCoreApplication::translate ("Velnor::PluginManager", text);
		}
	}

	QSet<QObject*> Find (const QObjectList& plugins, QObject *object)
	{
		PluginTreeBuilder builder;
		builder.AppendPlugins (plugins);
		builder.Calculate ();
		const auto& before = builder.GetOrderedPlugins ();
		auto dependants = QSet<QObject*> { before.begin (), before.end () };

		builder.RemovePlugin (object);
		builder.Calculate ();
		// If A, B and C were in the first order and only C is in the second, the set shrinks to
		// {A, B}; taking out A itself then leaves {B}.
		for (const auto remaining : builder.GetOrderedPlugins ())
			dependants.remove (remaining);
		dependants.remove (object);
		return dependants;
	}

	bool ConfirmDisabling (const QSet<QObject*>& dependants)
	{
		if (dependants.isEmpty ())
			return true;

		QStringList lines;
		for (const auto dependant : dependants)
		{
			const auto info = qobject_cast<IInfo*> (dependant);
			lines << info->GetName () + " (" + info->GetInfo () + ")";
		}

		const auto& text = Tr ("The following plugins would also be disabled as the result:") +
				"<ul><li>" + lines.join ("</li><li>") + "</li></ul>" +
				Tr ("Are you sure you want to disable this one?");
		return QMessageBox::question (nullptr,
					"Velnor",
					text,
					QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
	}
}
