#pragma once

#include <QByteArray>
#include <QVariant>
#include <QtDebug>
#include <util/util/signature.h>
#include "itemhandlerbase.h"

namespace Velnor
{
	/** The value side of a handler whose editors are of the class Editor, over the
	 * handler base Base: a value is shown in an editor with Show () and read back with
	 * Read (); an editor of another class is warned about and left alone.
	 */
	template<typename Editor, typename Base = ItemHandlerBase>
	class ItemHandlerEditor : public Base
	{
	public:
		using Base::Base;

		void SetValue (QWidget *editor, const QVariant& value) const final
		{
			if (const auto widget = Cast (editor, VELNOR_FUNC_INFO))
				Show (widget, value);
		}
	protected:
		virtual void Show (Editor *editor, const QVariant& value) const = 0;
		virtual QVariant Read (Editor *editor) const = 0;

		QVariant GetObjectValue (QObject *editor) const final
		{
			if (const auto widget = Cast (editor, VELNOR_FUNC_INFO))
				return Read (widget);
			return {};
		}
	private:
		static Editor* Cast (QObject *editor, const char *func)
		{
			const auto widget = qobject_cast<Editor*> (editor);
			if (!widget)
			{
				// The class's own name, without its namespace.
				const auto name = QByteArray { Editor::staticMetaObject.className () }.split (':').last ();
				qWarning () << func
						<< ("not a " + name).constData ()
						<< editor;
			}
			return widget;
		}
	};
}
