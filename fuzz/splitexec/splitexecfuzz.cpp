// Splits arbitrary text (UTF-8) as a desktop entry's Exec value and compares the result
// with a small model of the rules: string escapes first, then arguments at spaces, with
// double quotes and their escapes, "%%" for "%" and other field codes dropped.
#include <cstdlib>
#include <optional>
#include <QStringList>
#include <util/xdg/execcommand.h>

namespace
{
	QString Unescape (const QString& text)
	{
		static const QString from { "sntr\\" };
		static const QString to { " \n\t\r\\" };
		QString result;
		for (int i = 0; i < text.size (); ++i)
		{
			const auto pos = i + 1 < text.size () && text [i] == '\\' ? from.indexOf (text [i + 1]) : -1;
			if (pos >= 0)
			{
				result += to [pos];
				++i;
			}
			else
				result += text [i];
		}
		return result;
	}

	std::optional<QStringList> Model (const QString& exec)
	{
		const auto& text = Unescape (exec);
		QStringList args;
		std::optional<QString> arg;		// set once the argument has content
		int i = 0;
		while (i < text.size ())
		{
			const auto c = text [i++];
			if (c == ' ')
			{
				if (arg)
					args << *arg;
				arg.reset ();
			}
			else if (c == '"')
			{
				QString quoted;
				while (true)
				{
					if (i == text.size ())
						return {};
					const auto q = text [i++];
					if (q == '"')
						break;
					if (q == '\\' && i < text.size () && QString { "\"`$\\" }.contains (text [i]))
						quoted += text [i++];
					else
						quoted += q;
				}
				arg = arg.value_or (QString {}) + quoted;
			}
			else if (c == '%' && i < text.size ())
			{
				if (text [i++] == '%')
					arg = arg.value_or (QString {}) + '%';
			}
			else
				arg = arg.value_or (QString {}) + c;
		}
		if (arg)
			args << *arg;
		return args;
	}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const auto& exec = QString::fromUtf8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
	if (Velnor::Util::XDG::SplitExec (exec) != Model (exec))
		std::abort ();
	return 0;
}
