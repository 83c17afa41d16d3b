/*
 * Requests a pixmap under an id made of arbitrary bytes, and traps if GetIcon receives an empty
 * path element or one with a slash, or if the result is wider than the 4-pixel icon.
 */
#include <cstddef>
#include <cstdint>
#include <QGuiApplication>
#include <QPixmap>
#include <util/qml/widthiconprovider.h>

namespace
{
	// Checks the path it is given and answers with a small icon.
	class CheckingProvider : public Velnor::Util::WidthIconProvider
	{
	public:
		QIcon Icon_;

		QIcon GetIcon (const QStringList& path) override
		{
			for (const auto& elem : path)
				if (elem.isEmpty () || elem.contains ('/'))
					__builtin_trap ();
			return Icon_;
		}
	};

	QGuiApplication& App ()
	{
		// QGuiApplication keeps referring to argc and argv, so they must live as long as it does.
		static int argc = 1;
		static char name [] = "fuzz_imageid";
		static char *argv [] = { name, nullptr };
		qputenv ("QT_QPA_PLATFORM", "offscreen");
		static QGuiApplication app { argc, argv };
		return app;
	}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	// Must come first: a QPixmap needs the GUI application.
	App ();
	static CheckingProvider provider;
	if (provider.Icon_.isNull ())
	{
		QPixmap px { 4, 4 };
		px.fill (Qt::red);
		provider.Icon_.addPixmap (px);
	}

	const auto& id = QString::fromUtf8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
	QSize outSize;
	const auto& px = provider.requestPixmap (id, &outSize, {});
	if (!px.isNull () && (px.width () > 4 || outSize.width () > 4))
		__builtin_trap ();
	return 0;
}
