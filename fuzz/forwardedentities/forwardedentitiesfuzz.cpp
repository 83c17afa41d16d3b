// The message of a second start from arbitrary bytes, read as the running instance reads
// it, parsed and turned into entities by the socket handler. Every entity value becomes
// exactly one entity, in order, with the options' parameters.
#include <cstdlib>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <interfaces/structures.h>
#include <shell/commandline.h>
#include <shell/forwardedmessage.h>
#include <shell/localserver.h>
#include <shell/localsockethandler.h>
#include "../fuzzsupport.h"

namespace po = boost::program_options;

namespace
{
	void Quiet (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}

	void Check (bool condition)
	{
		if (!condition)
			std::abort ();
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (Quiet);
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	using namespace Velnor;

	const auto& bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	const auto& message = ForwardedMessage::Read (bytes);
	if (message.Status_ != ForwardedMessage::ReadStatus::Complete)
		return 0;

	po::variables_map map;
	try
	{
		auto visible = CommandLine::MakeVisibleDescription ();
		map = CommandLine::Parse (CommandLine::ToWide (message.Arguments_), visible);
	}
	catch (const std::exception&)
	{
		return 0;
	}

	// A server that does not listen: only the command line is handled.
	LocalSocketHandler handler { std::make_unique<LocalServer> () };
	QList<Entity> entities;
	QObject::connect (&handler,
			&LocalSocketHandler::gotEntity,
			[&entities] (const Entity& entity) { entities << entity; });
	handler.DoLine (map);

	const auto& values = map.count ("entity") ?
			map ["entity"].as<std::vector<std::wstring>> () :
			std::vector<std::wstring> {};
	Check (entities.size () == static_cast<int> (values.size ()));
	for (int i = 0; i < entities.size (); ++i)
	{
		const auto& entity = entities.at (i);
		const auto& text = QString::fromStdWString (values [i]);
		Check (entity.Parameters_ & FromEnvironment);
		Check (static_cast<bool> (entity.Parameters_ & HandleOnly) == static_cast<bool> (map.count ("handle")));
		Check (static_cast<bool> (entity.Parameters_ & DownloadOnly) == static_cast<bool> (map.count ("download")));
		const auto& payload = entity.Payload_;
		if (payload.type () == QVariant::String)
			Check (payload.toString () == text);
		else
			Check (payload.canConvert<QUrl> ());
	}
	return 0;
}
