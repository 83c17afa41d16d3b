/*
 * Turns a flat list of plug-in roots into an initialisation order with a dependency graph.
 * Calculate makes one vertex per root from what its interfaces report, then draws an edge from
 * each plug-in in need to the one that meets the need. One depth-first pass finds cycles and a
 * second marks the usable vertices, relying on dependencies finishing before their dependents. The
 * sort then runs over the marked vertices alone, and its result is kept until the next Calculate.
 */
#include "pluginmanager/plugintreebuilder.h"
#include <stdexcept>
#include <boost/graph/depth_first_search.hpp>
#include <boost/graph/filtered_graph.hpp>
#include <boost/graph/topological_sort.hpp>
#include <QHash>
#include <QtDebug>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/ipluginready.h>

namespace Velnor
{
	PluginTreeBuilder::VertexInfo::VertexInfo (QObject *root)
	: Root_ { root }
	{
		const auto info = qobject_cast<IInfo*> (root);
		// Throwing here, before CreateGraph adds a vertex, lets it skip this root without leaving
		// an empty record in the graph.
		if (!info)
		{
			qWarning () << "Velnor::PluginTreeBuilder::VertexInfo::VertexInfo(QObject*)"
					<< root
					<< "doesn't implement IInfo";
			throw std::runtime_error { "VertexInfo creation failed." };
		}

		const auto& needed = info->GetRequiredFeatures ();
		NeededFeatures_ = QSet<QString> { needed.begin (), needed.end () };
		// The unmet sets start as full copies; BuildEdges strikes off what it finds a provider
		// for.
		UnmetFeatures_ = NeededFeatures_;

		const auto& provided = info->GetProvidedFeatures ();
		ProvidedFeatures_ = QSet<QString> { provided.begin (), provided.end () };

		if (const auto ready = qobject_cast<IPluginReady*> (root))
			ExpectedClasses_ = ready->GetExpectedPluginClasses ();

		if (const auto plugin2 = qobject_cast<IPlugin2*> (root))
		{
			PluginClasses_ = plugin2->GetPluginClasses ();
			UnmetClasses_ = PluginClasses_;
		}
	}

	void PluginTreeBuilder::AppendPlugins (const QObjectList& objects)
	{
		Plugins_ += objects;
	}

	void PluginTreeBuilder::RemovePlugin (QObject *object)
	{
		// The graph is left as it is, so plug-ins that depended on this one stay in the order
		// until Calculate runs again.
		Plugins_.removeAll (object);
		Ordered_.removeAll (object);
	}

	namespace
	{
		using Graph_t = PluginTreeBuilder::Graph_t;
		using Vertex_t = PluginTreeBuilder::Vertex_t;
		using Edge_t = PluginTreeBuilder::Edge_t;

		/** Collects the sources of back edges: they close the cycles.
		 */
		struct CycleEdgeCollector : boost::default_dfs_visitor
		{
			// A reference, because Boost takes visitors by value and a copy must still fill the
			// caller's list.
			QList<Vertex_t>& Sources_;

			explicit CycleEdgeCollector (QList<Vertex_t>& sources)
			: Sources_ { sources }
			{
			}

			void back_edge (Edge_t edge, const Graph_t& graph)
			{
				Sources_ << boost::source (edge, graph);
			}
		};

		/** Marks each vertex usable once everything it depends on is known.
		 */
		struct UsabilityMarker : boost::default_dfs_visitor
		{
			const QList<Vertex_t>& CycleVertices_;
			const QHash<Vertex_t, QList<Vertex_t>>& Dependencies_;

			UsabilityMarker (const QList<Vertex_t>& cycle,
					const QHash<Vertex_t, QList<Vertex_t>>& deps)
			: CycleVertices_ { cycle }
			, Dependencies_ { deps }
			{
			}

			void finish_vertex (Vertex_t u, const Graph_t& graph)
			{
				// The visitor gets the graph as const; the records are ours to mark.
				auto& info = const_cast<Graph_t&> (graph) [u];

				// Satisfied_ stays false here. The rest of the cycle drops out through the
				// dependency check below: with A needing B and B needing A, a search from A
				// records B, B finishes first unmarked, and A then fails on B.
				if (CycleVertices_.contains (u))
				{
					qWarning () << info.Root_
							<< "is backedge";
					return;
				}

				if (!info.UnmetFeatures_.isEmpty () || !info.UnmetClasses_.isEmpty ())
				{
					info.Satisfied_ = false;
					qWarning () << qobject_cast<IInfo*> (info.Root_)->GetName ()
							<< "failed to initialize because of:"
							<< info.UnmetFeatures_
							<< info.UnmetClasses_;
				}
				else
					info.Satisfied_ = true;

				// Failure spreads upwards: if C lacks a feature, B needs C and A needs B, they
				// finish as C, B, A and all three are left out.
				for (const auto dep : Dependencies_.value (u))
					if (!graph [dep].Satisfied_)
					{
						info.Satisfied_ = false;
						break;
					}
			}
		};

		struct VertexPredicate
		{
			const Graph_t *Graph_ = nullptr;

			// Boost's filter iterators need a predicate they can default-construct; one made this
			// way must not be called, as its graph is null.
			VertexPredicate () = default;

			explicit VertexPredicate (const Graph_t& graph)
			: Graph_ { &graph }
			{
			}

			bool operator() (Vertex_t v) const
			{
				return (*Graph_) [v].Satisfied_;
			}
		};
	}

	void PluginTreeBuilder::CreateGraph ()
	{
		for (const auto object : Plugins_)
			try
			{
				const VertexInfo info { object };
				const auto v = boost::add_vertex (DepGraph_);
				DepGraph_ [v] = info;
			}
			catch (const std::exception& e)
			{
				qWarning () << "void Velnor::PluginTreeBuilder::CreateGraph()"
						<< e.what ()
						<< "for"
						<< object
						<< "; skipping";
			}
	}

	void PluginTreeBuilder::BuildEdges ()
	{
		// A set, since one plug-in may meet both a feature and a class of another, and the graph
		// would store parallel edges.
		QSet<QPair<Vertex_t, Vertex_t>> pairs;

		const auto count = boost::num_vertices (DepGraph_);
		// With vecS storage the vertex descriptors are the indices 0 to count - 1, in the order
		// the vertices were added.
		for (Vertex_t u = 0; u < count; ++u)
		{
			auto& uInfo = DepGraph_ [u];
			if (uInfo.UnmetFeatures_.isEmpty () && uInfo.UnmetClasses_.isEmpty ())
				continue;

			for (Vertex_t v = 0; v < count; ++v)
			{
				const auto& vInfo = DepGraph_ [v];

				const auto features = QSet<QString> { uInfo.UnmetFeatures_ }.intersect (vInfo.ProvidedFeatures_);
				if (!features.isEmpty ())
				{
					// A need met by vertex 1 is gone when vertex 3 is compared, so the edge goes
					// to the first provider in list order. Whatever remains after the loop has no
					// provider at all.
					uInfo.UnmetFeatures_.subtract (features);
					pairs.insert ({ u, v });
				}

				const auto classes = QSet<QByteArray> { uInfo.UnmetClasses_ }.intersect (vInfo.ExpectedClasses_);
				if (!classes.isEmpty ())
				{
					uInfo.UnmetClasses_.subtract (classes);
					pairs.insert ({ u, v });
				}
			}
		}

		for (const auto& pair : pairs)
			boost::add_edge (pair.first, pair.second, DepGraph_);
	}

	void PluginTreeBuilder::Calculate ()
	{
		DepGraph_.clear ();
		Ordered_.clear ();

		CreateGraph ();
		BuildEdges ();

		QList<Vertex_t> cycleVertices;
		boost::depth_first_search (DepGraph_,
				boost::visitor (CycleEdgeCollector { cycleVertices }));

		QHash<Vertex_t, QList<Vertex_t>> dependencies;
		for (const auto& edge : boost::make_iterator_range (boost::edges (DepGraph_)))
			dependencies [boost::source (edge, DepGraph_)] << boost::target (edge, DepGraph_);

		boost::depth_first_search (DepGraph_,
				boost::visitor (UsabilityMarker { cycleVertices, dependencies }));

		// Hiding the unmarked vertices also hides their edges, which removes the cycles;
		// topological_sort throws when it meets one.
		const boost::filtered_graph<Graph_t, boost::keep_all, VertexPredicate> filtered
		{
			DepGraph_,
			boost::keep_all {},
			VertexPredicate { DepGraph_ }
		};

		QList<Vertex_t> order;
		// Boost writes vertices in reverse topological order. Edges point from dependent to
		// provider, so for 0 -> 2 it yields 2 before 0, which is already the order to initialise
		// in.
		boost::topological_sort (filtered, std::back_inserter (order));

		for (const auto v : order)
			Ordered_ << DepGraph_ [v].Root_;
	}

	QObjectList PluginTreeBuilder::GetOrderedPlugins () const
	{
		return Ordered_;
	}
}
