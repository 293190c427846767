/// \file CAr3Doc.h
/// A rendering document: the triangles of a scene, its sun and its point lights, which
/// the raytracing views of the document render. It takes the faces a drawer of the
/// rendering kind walks.
#pragma once

#include "frame/FrameMessages.h"
#include "render/CAr3Base.h"
#include "vospin/RenderGeometrySink.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAr3Light;
class CAr3PointLight;
class CAr3Sun;
struct RTCSceneTy;

/// The rendering environment of a document: the colour rays that hit nothing see (0 to 1
/// each) and the share of light that reaches every surface without a lamp (0 to 1).
struct CAr3Environment {
  double background[3] = {0.62, 0.72, 0.86};
  double ambient = 0.15;
  bool operator==(const CAr3Environment&) const = default;
};

class CAr3Doc : public CAr3Base, public RenderGeometrySink {
public:
  CAr3Doc();
  ~CAr3Doc() override;
  CAr3Doc(const CAr3Doc&) = delete;
  CAr3Doc& operator=(const CAr3Doc&) = delete;

  /// Metres per model unit.
  void SetScale(double metresPerUnit) { m_scale = metresPerUnit; }
  double GetScale() const { return m_scale; }

  /// Takes ownership of the sun (null: no sun), deleting the one before.
  void SetSun(CAr3Sun* sun);
  CAr3Sun* GetSun() const { return m_pSun; }
  /// The document's current sun; a default one (noon at midsummer on the equator) is made
  /// when it has none.
  CAr3Sun* Sun();

  /// The library's sun settings window on the current sun: modal, answered by the answer
  /// source (the values as `formatAr3Sun` writes them); nonzero on OK, when the sun takes
  /// the values. Without a source, or with no valid answer, it is cancelled.
  int UISunSettings(HWND owner);
  /// The library's material chooser: modal, answered by the answer source with the
  /// location and the entry on two lines; nonzero when the user picked a material, with
  /// the entry (at most `entrySize` - 1 characters) and the location (at most
  /// `locationSize` - 1) written to the buffers. Cancelled without a source or a valid
  /// answer, or when a text does not fit its buffer.
  int UIMaterialLibrary(HWND owner, wchar_t* entry, int entrySize, wchar_t* location,
                        int locationSize);
  const CAr3Environment& GetEnvironment() const { return m_environment; }
  void SetEnvironment(const CAr3Environment& environment) { m_environment = environment; }
  /// The library's environment settings window of the document: modal over `owner`,
  /// answered by the answer source (the values as `formatAr3Environment` writes them);
  /// nonzero on OK, when the document takes the values. Without a source, or with no
  /// valid answer, it is cancelled and nothing changes.
  int UIEnvironment(HWND owner);
  /// Takes ownership of the light.
  void AddLight(CAr3Light* light);
  void RemoveAllLights();
  int GetLightCount() const { return static_cast<int>(m_lights.size()); }
  CAr3Light* GetLight(int i) const { return m_lights[static_cast<size_t>(i)]; }
  /// The point lights, in the order added.
  std::vector<const CAr3PointLight*> GetPointLights() const;

  void RemoveAllGeometry();
  /// A flat polygon, split into a fan of triangles.
  void addRenderPolygon(const Vec3* points, int count, ElementId element) override;
  void AddTriangle(const double* a, const double* b, const double* c, int32_t element);
  int GetTriangleCount() const { return static_cast<int>(m_elements.size()); }
  const std::vector<float>& GetVertices() const { return m_vertices; }
  const std::vector<uint32_t>& GetIndices() const { return m_indices; }
  /// The element the triangle was drawn for.
  int32_t GetTriangleElement(int triangle) const {
    return m_elements[static_cast<size_t>(triangle)];
  }
  /// The largest distance of a vertex from the origin along any axis (0 when empty).
  double GetExtent() const { return m_extent; }

  /// The scene as the ray tracer holds it, built again after the geometry changed; null
  /// when the document has no triangles.
  RTCSceneTy* GetScene();

private:
  void releaseScene();

  double m_scale = 1.0;
  CAr3Environment m_environment;
  CAr3Sun* m_pSun = nullptr;
  std::vector<CAr3Light*> m_lights;
  std::vector<float> m_vertices;
  std::vector<uint32_t> m_indices;
  std::vector<int32_t> m_elements;
  double m_extent = 0.0;
  RTCSceneTy* m_scene = nullptr;
  bool m_sceneDirty = true;
};

/// The rendering library's application object: the document it works on now.
class CAr3Toolkit {
public:
  /// The process's toolkit.
  static CAr3Toolkit& Get();
  void SetCurrentDocument(CAr3Doc* doc) { m_pCurrent = doc; }
  CAr3Doc* GetCurrentDocument() const { return m_pCurrent; }
  /// Starts the library with its three support folders; false when a folder cannot be
  /// read or the ray-tracing device does not start.
  virtual bool Init(const std::wstring& support, const std::wstring& bin, const std::wstring& uni);
  bool isInitialised() const { return m_initialised; }
  virtual ~CAr3Toolkit() = default;
  /// A document that is going away stops being the current one.
  void ForgetDocument(const CAr3Doc* doc) {
    if (m_pCurrent == doc) m_pCurrent = nullptr;
  }

private:
  CAr3Doc* m_pCurrent = nullptr;
  bool m_initialised = false;
};

/// The ray-tracing device shared by every document of the process (one thread: the
/// program renders on its user-interface thread).
struct RTCDeviceTy;
RTCDeviceTy* ar3Device();
