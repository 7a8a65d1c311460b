// drivetest: drives a generated car straight through the engine's C exports (no game side) on a
// flat asphalt plane and prints what a tuner needs: 0-100 km/h time and gears, braking distance,
// turning circle, a wall crash, and whether any node became non-finite. It reads the car exactly
// as the game ships it (the binary skeleton resource and a prefab), so a change of the generator's
// parameters can be checked in seconds. Its figures are the game's telemetry figures (the same
// car-state code, fed from the same published values), and `--telemetry FILE` writes the game's
// per-car CSV for every frame of the tests run, one after the other.
//   drivetest [--assets assets] [--car hatch] [--test all|accel|brake|circle|crash|reverse]
//             [--telemetry out.csv]
#include "ContentFiles.h"

#include "telemetry/CarCsv.h"
#include "telemetry/CarState.h"

#include "norvik_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace Telemetry = NorvikEngine::Telemetry;

// Record list as SortData takes it: slot 0 is a header and the records follow. Add rewrites the
// header with the record count, so after two Adds items has three entries and items[0].TypeId is
// 2. The list stores bare pointers, so the records must outlive its use, and items.data() should
// be fetched after the last Add because push_back may move the storage.
struct RecordList {
    std::vector<NativeCollectionItem> items{NativeCollectionItem{0, 0, nullptr}};
    void Add(int32_t type, void* data) {
        items.push_back({type, 0, data});
        items[0].TypeId = static_cast<int32_t>(items.size() - 1); // header: count in the first slot
    }
};

// Returns the settings of the nth component of the given type, counting from 0, or the component
// itself when it has no "settings". nth is lowered only on a type match, because && skips the
// right side otherwise: nth = 1 passes over the first match and returns the second. The result
// refers into `node`, which must stay alive while it is used.
const json& FindComponent(const json& node, const std::string& type, int nth = 0) {
    for (const json& c : node.at("components"))
        if (c.at("type") == type && nth-- == 0)
            return c.contains("settings") ? c.at("settings") : c;
    throw std::runtime_error("prefab has no " + type);
}

float Len(norvik_float3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

/// One car in the engine with every exchange buffer the game side would own.
struct Car {
    // The engine records below hold the addresses of other members, so a Car has to stay at one
    // address from construction on. The declared destructor and the unique_ptr vector keep it from
    // being moved or copied.
    std::vector<uint8_t> skeletonBytes;
    SB_Buffer* skeleton = nullptr;
    int nodeCount = 0;
    // `positions` is the buffer handed to the engine for the current nodes; `rest` is a copy of
    // the undeformed skeleton, which Measure passes on as the reference.
    std::vector<norvik_float3> positions, rest;
    norvik_float3 origin{}, velocity{};
    int32_t hitCount = 0, brokenCount = 0;
    // The two sizes are repeated as 1000 and 100 in the `body` record; change them together, or
    // the record states a capacity the buffers do not have.
    std::vector<norvik_node_hit_record> hits = std::vector<norvik_node_hit_record>(1000);
    std::vector<norvik_broken_edge_record> broken = std::vector<norvik_broken_edge_record>(100);
    d_softbody_comp_data body{};
    std::vector<std::array<int32_t, 3>> triangles;
    d_nodes_collider_comp_data collider{};
    // One wheel's exchange values, together with the record that points at them.
    struct Wheel {
        std::vector<int32_t> treads;
        float torque = 0, speed = 0;
        norvik_float3 slip{}, force{}, hit{};
        d_wheel_comp_data rec{};
    };
    // Held by pointer because `rec` stores addresses inside its own Wheel: growing the vector
    // moves the pointers but leaves the Wheels in place.
    std::vector<std::unique_ptr<Wheel>> wheels;
    std::vector<float> torqueTable, gears;
    float rpm = 0, clutchTorque = 0, throttle = 0, brake = 0, steering = 0;
    int32_t gear = 0;
    d_engine_data engine{};
    d_steering_data steer{};
    d_differential_data diffs[2]{};
    uint8_t tc = 1, abs = 1;
    float escSpeed = 0;
    d_esc_data esc{};
    d_fobject_data id{1};
    // Collects the car's records in the constructor; Sim::Add hands it to the engine.
    RecordList list;
    std::vector<Telemetry::WheelReadings> wheelReadings;
    Telemetry::CarStateTracker tracker;
    Telemetry::CarSample sample; ///< the figures of the last frame

    // Builds the car from the skeleton resource and the prefab, adding a record to `list` for each
    // part. A buffer is filled to its final size before its data() goes into a record, since later
    // growth could leave the record with a stale pointer. A missing key or component throws, so a
    // prefab that does not fit ends the run with a message.
    Car(const std::string& assets, const std::string& carId, norvik_float3 at) {
        std::ifstream in(assets + "/resources/textImageData.bytes", std::ios::binary);
        skeletonBytes.assign(std::istreambuf_iterator<char>(in), {});
        skeleton = ConstructSBUFF(skeletonBytes.data(), static_cast<int32_t>(skeletonBytes.size()));
        if (!skeleton)
            throw std::runtime_error("bad skeleton resource");
        SB_NodePositions np = GetSBUFF(skeleton);
        nodeCount = np.count;
        rest.assign(np.positions, np.positions + np.count);
        // Sized before `body` takes positions.data(). The entries are zero until the engine writes
        // node positions, so Pos() and MinY() mean something only after a frame has run.
        positions.resize(nodeCount);
        origin = at;
        // The prefab lives only as long as this constructor. Values are therefore copied out of it
        // into members, and the records point at those members and not into the JSON.
        const json prefab =
            NorvikContent::ReadJsonFile(assets + "/prefabs/car_" + carId + ".json").at("root");

        body = {skeleton,      positions.data(), &origin, &hitCount, hits.data(), &brokenCount,
                broken.data(), &velocity,        1000,    100,       {0, 0, 0, 1}};
        list.Add(0, &id);
        list.Add(1, &body);
        for (const json& t : FindComponent(prefab, "DynamicColliderComponent").at("Triangles"))
            triangles.push_back(
                {t.at("v0").get<int32_t>(), t.at("v1").get<int32_t>(), t.at("v2").get<int32_t>()});
        collider.count = static_cast<int32_t>(triangles.size());
        // An array of three-int arrays is contiguous, so the first triangle's data() serves as a
        // flat index list: triangle 2 starts at int 6. The prefab must list at least one triangle
        // for front() to be valid.
        collider.triangles = triangles.front().data();
        list.Add(6, &collider);

        // Wheels are numbered 100, 101, ... in the order the prefab lists them. The differentials
        // below refer to these numbers, so reordering the wheel children would pair the wrong
        // wheels.
        int wheelId = 100;
        for (const json& child : prefab.at("children")) {
            if (!child.contains("components"))
                continue;
            // A child counts as a wheel by its first component alone, so WheelComponent has to
            // come first in the child's list.
            const json& c = child.at("components").at(0);
            if (c.at("type") != "WheelComponent")
                continue;
            const json& s = c.at("settings");
            auto w = std::make_unique<Wheel>();
            // Filled before `rec` is built, because the record takes both the size and the data()
            // of this vector.
            w->treads = s.at("idx_tn").get<std::vector<int32_t>>();
            w->rec = {wheelId++,
                      s.at("wheelSide").get<int32_t>(),
                      static_cast<int32_t>(w->treads.size()),
                      s.at("brakeType").get<int32_t>(),
                      s.at("n1").get<int32_t>(),
                      s.at("n2").get<int32_t>(),
                      s.at("n3").get<int32_t>(),
                      s.at("n4").get<int32_t>(),
                      0,
                      s.at("mass").get<float>(),
                      s.at("radius").get<float>(),
                      s.at("brakeForce").get<float>(),
                      s.at("handBrakeForce").get<float>(),
                      0,
                      w->treads.data(),
                      &w->torque,
                      &w->speed,
                      &w->slip,
                      &w->force,
                      &w->hit};
            list.Add(3, &w->rec);
            wheels.push_back(std::move(w));
        }
        const json& e = FindComponent(prefab, "EngineComponent");
        // Flattens the [x, y] pairs into one float array. The engine record gets the number of
        // pairs, hence size() / 2: three points make six floats and a count of 3.
        for (const json& p : e.at("torqueTable")) {
            torqueTable.push_back(p.at(0).get<float>());
            torqueTable.push_back(p.at(1).get<float>());
        }
        gears = e.at("gearRatios").get<std::vector<float>>();
        engine = {e.at("baseTorque").get<float>(),
                  e.at("stallRpm").get<float>(),
                  e.at("clutchForce").get<float>(),
                  e.at("maxRpm").get<float>(),
                  e.at("minRpm").get<float>(),
                  e.at("idleRpm").get<float>(),
                  e.at("inertia").get<float>(),
                  e.at("brakingTorque").get<float>(),
                  0.25f,
                  e.at("clutchTime").get<float>(),
                  e.at("shiftTime").get<float>(),
                  e.at("finalRatio").get<float>(),
                  static_cast<int32_t>(torqueTable.size() / 2),
                  0,
                  torqueTable.data(),
                  static_cast<int32_t>(gears.size()),
                  0,
                  gears.data(),
                  &rpm,
                  &clutchTorque,
                  &throttle,
                  &brake,
                  &gear};
        list.Add(12, &engine);
        const json& st = FindComponent(prefab, "SteeringComponent");
        steer = {st.at("LeftIndex").get<int32_t>(),
                 st.at("RightIndex").get<int32_t>(),
                 st.at("steerRange").get<float>(),
                 st.at("steerSpeed").get<float>(),
                 st.at("steerReturnSpeed").get<float>(),
                 0,
                 &steering};
        // Leaving the record out runs the car without the engine's steering; Measure checks the
        // same variable and then reports a steering of 0.
        if (!std::getenv("DRIVETEST_NO_STEER"))
            list.Add(16, &steer);
        // Differential 0 gets id 200 and joins wheels 100 and 101, differential 1 gets id 201 and
        // joins 102 and 103. The prefab needs two DifferentialComponents, otherwise FindComponent
        // throws.
        for (int d = 0; d < 2; ++d) {
            const json& ds = FindComponent(prefab, "DifferentialComponent", d);
            const int first = d == 0 ? 100 : 102; // wheels are FL, FR, RL, RR in prefab order
            diffs[d] = {
                200 + d, first, first + 1, static_cast<uint8_t>(ds.at("isDrive").get<bool>()), {0, 0, 0}};
            list.Add(13, &diffs[d]);
        }
        const json& es = FindComponent(prefab, "ESCComponent");
        // Copied into byte members because `esc` takes their addresses; Measure reads the same
        // bytes back as the enabled flags.
        tc = es.at("TCEnabled").get<bool>();
        abs = es.at("ABSEnabled").get<bool>();
        esc = {es.at("tcForce").get<float>(),
               es.at("tcRate").get<float>(),
               es.at("abForce").get<float>(),
               es.at("abMinSpeed").get<float>(),
               es.at("abRate").get<float>(),
               0,
               &tc,
               &abs,
               &escSpeed};
        // As with steering, the variable drops the record here and makes Measure report hasEsc as
        // false.
        if (!std::getenv("DRIVETEST_NO_ESC"))
            list.Add(17, &esc);
        // Fills in what stays fixed for a wheel, in the same order as `wheels`. Measure adds the
        // changing values by index, so the two vectors must keep the same length and order.
        for (const auto& w : wheels) {
            Telemetry::WheelReadings r;
            r.hubA = w->rec.hub_node_a;
            r.hubB = w->rec.hub_node_b;
            r.braked = w->rec.brake_type != 0;
            wheelReadings.push_back(r);
        }
    }

    /// Measures the frame the engine has just published, as the game's telemetry does.
    void Measure(float simulatedDt) {
        Telemetry::CarReadings r;
        r.nodes = positions;
        r.rest = rest;
        r.axis = GetSBAX(skeleton);
        r.velocity = velocity;
        r.rpm = rpm;
        r.clutchTorque = clutchTorque;
        r.gear = gear;
        r.throttle = throttle;
        r.brake = brake;
        r.steering = std::getenv("DRIVETEST_NO_STEER") ? 0.0f : steering;
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            wheelReadings[i].treadSpeed = wheels[i]->speed;
            wheelReadings[i].appliedTorque = wheels[i]->torque;
            wheelReadings[i].slip = wheels[i]->slip;
            wheelReadings[i].force = wheels[i]->force;
        }
        r.wheels = wheelReadings;
        r.hasEsc = !std::getenv("DRIVETEST_NO_ESC");
        r.tcEnabled = tc != 0;
        r.absEnabled = abs != 0;
        r.escForwardSpeed = escSpeed;
        // Converts the prefab's km/h to m/s and keeps the result at 0.5 or more: 18 km/h gives 5
        // m/s, while 1 km/h would give 0.28 and is raised to 0.5.
        r.absMinSpeed = std::max(esc.ab_min_speed / 3.6f, 0.5f);
        sample = tracker.Update(r, simulatedDt);
    }
    ~Car() { FreeSBUFF(skeleton); }

    // Node 0 stands for the car's centre; the tests measure distance and drift from it.
    norvik_float3 Pos() const { return positions[0]; }
    // The length of the velocity vector, so it is positive in reverse too. Direction has to be
    // read from the change in position or from the sample's forward speed.
    float Speed() const { return Len(velocity); }
    float MinY() const {
        float m = 1e9f;
        for (const auto& p : positions)
            m = std::min(m, p.y);
        return m;
    }
    /// Smallest and largest tread-to-hub-centre distance over all wheels, m.
    std::pair<float, float> TyreRadii() const {
        float lo = 1e9f, hi = 0;
        for (const auto& w : wheels) {
            const norvik_float3 a = positions[w->rec.hub_node_a], b = positions[w->rec.hub_node_b];
            const norvik_float3 m{0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z)};
            for (int32_t t : w->treads) {
                const norvik_float3 p = positions[t];
                const float d = Len({p.x - m.x, p.y - m.y, p.z - m.z});
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
        }
        return {lo, hi};
    }
};

/// The game's per-car CSV, one line per frame of every test run (frames count on across tests).
struct TelemetryFile {
    // Null until Open succeeds. Write then returns at once, which lets Sim::Frame call it whether
    // or not --telemetry was given.
    std::FILE* out = nullptr;
    long frame = 0;

    // Creates the file and writes the header row: the frame columns, then the car columns. Write
    // has to put its values in this same order.
    void Open(const std::string& path) {
        out = std::fopen(path.c_str(), "w");
        if (!out)
            throw std::runtime_error("cannot write telemetry to '" + path + "'");
        std::string header;
        for (const auto* columns : {&Telemetry::FrameColumns(), &Telemetry::CarColumns()})
            for (const std::string& c : *columns)
                (header += header.empty() ? "" : ",") += c;
        std::fprintf(out, "%s\n", header.c_str());
    }
    void Write(const Telemetry::CarSample& sample, float frameTime) {
        if (!out)
            return;
        // Time is derived from the frame count, so it is right only while the frames have equal
        // length: frame 200 at 0.0165 s is 3.3 s. Like the count, it runs on from one test to the
        // next.
        ++frame;
        std::string line;
        // These four values fill the frame columns and end in a comma, which joins them to the car
        // values. The loop below puts commas only between its values, so the row has no trailing
        // one.
        for (double v : {static_cast<double>(frame), frame * static_cast<double>(frameTime),
                         static_cast<double>(frameTime), 1.0}) {
            Telemetry::AppendField(line, v);
            line += ',';
        }
        const auto values = Telemetry::CarValues(0, 1, sample);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i)
                line += ',';
            Telemetry::AppendField(line, values[i]);
        }
        std::fprintf(out, "%s\n", line.c_str());
        std::fflush(out); // a run that dies keeps its frames
    }
    ~TelemetryFile() {
        if (out)
            std::fclose(out);
    }
};
// Global because each test has its own Sim and Car, while the CSV is one file for the whole run.
TelemetryFile gTelemetry;

// The world of one test: material, flat ground, optional walls and the measured car. The expected
// order is construct, AddWall if needed, Add, Start, then Frame repeatedly. The data handed over
// by address is kept in members so that it lasts as long as the Sim.
struct Sim {
    Car* measured = nullptr; ///< the car whose figures each frame takes
    std::vector<float> heights;
    std::vector<int32_t> materials;
    d_terrain_comp_data terrain{};
    d_fobject_data terrainId{2};
    std::vector<d_physics_material_entry_data> mats;
    d_material_list_data matList{};
    std::vector<std::unique_ptr<d_box_collider_data>> boxes;
    std::vector<std::unique_ptr<RecordList>> boxLists;
    std::vector<std::unique_ptr<d_fobject_data>> boxIds;

    explicit Sim() {
        RunTimer1();
        mats.push_back({1.2f, 0.95f, 6.0f, 3.0f, 0.01f}); // asphalt
        matList = {static_cast<int32_t>(mats.size()), 0, mats.data()};
        SortData(NORVIK_CMD_ADD_MATERIALS, &matList);
        // 33 x 33 = 1089 zero heights give the flat ground. The 16 material entries cover the 4 x
        // 4 grid named in the terrain record, and their 0 is the index of the asphalt, the one
        // entry in `mats`.
        const int n = 33;
        heights.assign(n * n, 0.0f);
        materials.assign(16, 0);
        terrain = {{-500, 0, -500}, {1000, 10, 1000}, n, 4, 4, 0, heights.data(), materials.data()};
        RecordList l;
        l.Add(0, &terrainId);
        l.Add(5, &terrain);
        SortData(NORVIK_CMD_ADD_OBJECT, l.items.data());
    }
    ~Sim() { StopTimer(); }

    // Adds a box given by its centre and half extents. Box, id and list are separately allocated,
    // so the pointers between them stay valid when another wall makes the vectors grow.
    void AddWall(norvik_float3 centre, norvik_float3 half) {
        boxes.push_back(std::make_unique<d_box_collider_data>(d_box_collider_data{centre,
                                                                                  {0, 0, 0},
                                                                                  {1, 1, 1},
                                                                                  {0, 0, 0, 1},
                                                                                  {-half.x, -half.y, -half.z},
                                                                                  {half.x, half.y, half.z}}));
        // The box is already in the vector here, so the first wall gets id 901. That keeps it
        // apart from the car (1), the ground (2), the wheels (100 on) and the differentials (200
        // on).
        boxIds.push_back(
            std::make_unique<d_fobject_data>(d_fobject_data{static_cast<int32_t>(900 + boxes.size())}));
        boxLists.push_back(std::make_unique<RecordList>());
        boxLists.back()->Add(0, boxIds.back().get());
        boxLists.back()->Add(8, boxes.back().get());
        SortData(NORVIK_CMD_ADD_STATIC_COLLIDER, boxLists.back()->items.data());
    }

    // Hands the car to the engine. The outcome is read from the last-error text, which is cleared
    // first so that an older message is not taken for a refusal. Frame uses the stored pointer, so
    // the car must live until the last Frame call.
    void Add(Car& car) {
        NorvikClearLastError();
        SortData(NORVIK_CMD_ADD_OBJECT, car.list.items.data());
        if (NorvikGetLastError()[0] != '\0')
            throw std::runtime_error(std::string("engine refused the car: ") + NorvikGetLastError());
        measured = &car;
    }
    // Call once the objects are added; it passes through both step calls with zero length before
    // the first real frame.
    void Start() {
        RunTimer2();
        ConvertValue(0.0f);
        ConvertValue2(0.0f);
    }
    // Advances the world by one frame, then measures the car and logs it. The tests set throttle,
    // brake and steering before calling this and read car.sample afterwards.
    void Frame() {
        ConvertValue(0.0165f);
        ConvertValue2(0.0165f);
        // The exchange buffers hold this frame's results until the next ConvertValue; the inputs
        // were read by the job just launched, as at the end of a game frame.
        if (measured) {
            measured->Measure(0.0165f);
            gTelemetry.Write(measured->sample, 0.0165f);
        }
    }
};

// Must equal the step written out in Sim::Frame, because the tests use it to turn seconds into
// frame counts and back.
constexpr float kFrame = 0.0165f;

/// The telemetry figures of one frame in a line (the CSV columns of the same names).
std::string Figures(const Telemetry::CarSample& s) {
    // Used first for the car and then again for each wheel, after its content has been copied to
    // `out`. snprintf cuts off text that does not fit and still terminates it.
    char text[512];
    std::snprintf(
        text, sizeof text,
        "speed %.1f km/h (forward %.1f), rpm %.0f, gear %d, clutch %.0f N m, up_y %.3f, roll %.1f deg, "
        "lat %.2f g, tc %d, abs %d, dent %.3f m, finite %d, wheels",
        s.speedKmh, s.forwardKmh, s.rpm, s.gear, s.clutchTorque, s.upY, s.roll, s.lateralG,
        s.tractionControlActive, s.antiLockActive, s.deformation, s.finite);
    std::string out = text;
    for (const Telemetry::WheelSample& w : s.wheels) {
        std::snprintf(text, sizeof text, " [%.1f m/s slip %.2f%s toe %.1f camber %.1f]", w.speed, w.slip,
                      w.contact ? "" : " off", w.toe, w.camber);
        out += text;
    }
    return out;
}

// Converts a duration to the nearest whole number of frames: 1 s is 60.6 frames and gives 61, 2 s
// is 121.2 and gives 121. Adding 0.5 before the cast rounds correctly for durations of zero or
// more.
int Seconds(float s) {
    return static_cast<int>(s / kFrame + 0.5f);
}

// Runs 2 s without input so that the car comes to rest on its tyres before a test starts. Returns
// false if the last frame had a non-finite value; main then skips the test, but the line printed
// here still shows the state.
bool Settle(Sim& sim, Car& car) {
    for (int f = 0; f < Seconds(2.0f); ++f)
        sim.Frame();
    std::cout << "settle: centre y " << car.Pos().y << " m, lowest node " << car.MinY() << " m, "
              << Figures(car.sample) << "\n";
    return car.sample.finite;
}

// Full throttle until 100 km/h, 20 s, or a non-finite frame, whichever comes first.
void Accel(Sim& sim, Car& car) {
    car.throttle = 1;
    int topGear = 0;
    // Negative means 100 km/h was not reached; a real time is zero or more.
    float t100 = -1;
    const norvik_float3 start = car.Pos();
    for (int f = 0; f < Seconds(20.0f) && car.sample.finite; ++f) {
        sim.Frame();
        topGear = std::max(topGear, car.gear);
        const float kmh = car.Speed() * 3.6f;
        // Prints about once a second: with 61 frames to the second, at f = 0, 61, 122 and so on.
        // DRIVETEST_VERBOSE adds the first 80 frames, roughly the first 1.3 s, where launch
        // problems show.
        if (f % Seconds(1.0f) == 0 || (std::getenv("DRIVETEST_VERBOSE") && f < 80))
            std::cout << "  t " << f * kFrame << " s: " << Figures(car.sample) << ", drift x "
                      << car.Pos().x - start.x << ", centre y " << car.Pos().y << ", heading "
                      << car.sample.yaw << ", tyre r " << car.TyreRadii().first << ".."
                      << car.TyreRadii().second << "\n";
        if (t100 < 0 && kmh >= 100) {
            // Frames to seconds: f = 600 gives 9.9 s.
            t100 = f * kFrame;
            break;
        }
    }
    std::cout << "accel: 0-100 km/h " << (t100 < 0 ? std::string("not reached") : std::to_string(t100) + " s")
              << ", highest gear " << topGear << ", finite " << car.sample.finite << "\n";
    car.throttle = 0;
}

void Brake(Sim& sim, Car& car) {
    car.throttle = 1;
    // The time limit ends the run-up for a car too slow for 80 km/h, which is why the actual speed
    // v0 is printed with the distance.
    for (int f = 0; f < Seconds(20.0f) && car.Speed() * 3.6f < 80; ++f)
        sim.Frame();
    car.throttle = 0;
    car.brake = 1;
    const norvik_float3 from = car.Pos();
    const float v0 = car.Speed() * 3.6f;
    int f = 0;
    // Stops just above standstill, because holding the brake on a standing car is how Reverse
    // makes it drive backwards, and that travel would distort the distance. A NaN speed also ends
    // the loop, since comparing with NaN is false.
    for (; f < Seconds(15.0f) && car.Speed() > 0.3f; ++f)
        sim.Frame();
    const norvik_float3 to = car.Pos();
    // Straight line over the ground between the two points, without height: 3 m sideways and 40 m
    // ahead give 40.1 m. The sideways part is printed separately to show a car that pulls to one
    // side.
    const float d = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.z - from.z) * (to.z - from.z));
    std::cout << "brake: from " << v0 << " km/h stopped in " << d << " m, " << f * kFrame << " s, lateral "
              << to.x - from.x << " m, finite " << car.sample.finite << "\n";
    car.brake = 0;
}

// Drives at about 30 km/h with fixed steering and derives the circle from the extent of the path.
// `input` is 1 or -1 in main; comparing the two runs shows whether the car turns equally tightly
// both ways.
void Circle(Sim& sim, Car& car, float input) {
    car.throttle = 0.6f;
    for (int f = 0; f < Seconds(20.0f) && car.Speed() * 3.6f < 30; ++f)
        sim.Frame();
    car.steering = input;
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, minUp = 1, maxLat = 0;
    for (int f = 0; f < Seconds(12.0f); ++f) {
        // Hold about 30 km/h.
        car.throttle = car.Speed() * 3.6f < 30 ? 0.5f : 0.0f;
        sim.Frame();
        // The first 4 s are left out so that the turn-in does not widen the extent. The remaining
        // 8 s cover about 66 m at 30 km/h, a full turn for a radius up to about 10 m; on a larger
        // circle the extent covers just an arc.
        if (f > Seconds(4.0f)) {
            minX = std::min(minX, car.Pos().x);
            maxX = std::max(maxX, car.Pos().x);
            minZ = std::min(minZ, car.Pos().z);
            maxZ = std::max(maxZ, car.Pos().z);
            maxLat = std::max(maxLat, std::fabs(car.sample.lateralG));
        }
        // Taken over the whole run, turn-in included, so that a car that tips over early is still
        // seen; 1 is upright.
        minUp = std::min(minUp, car.sample.upY);
    }
    // The radius is half the mean of the two extents, hence the factor 0.25: 10 m by 10.4 m gives
    // 5.1 m. The middle of the x range shows to which side the car turned.
    std::cout << "circle (steering " << input << "): radius ~" << 0.25f * ((maxX - minX) + (maxZ - minZ))
              << " m at " << car.Speed() * 3.6f << " km/h, centre x " << 0.5f * (minX + maxX)
              << ", lowest up_y " << minUp << ", largest lateral " << maxLat << " g, finite "
              << car.sample.finite << "\n";
    car.steering = 0;
    car.throttle = 0;
}

// Checks both changes of direction: the brake held from standstill should take the car backwards,
// and the throttle should then bring it forward again. The nose points to +z, so a negative "moved
// z" means it reversed.
void Reverse(Sim& sim, Car& car) {
    car.brake = 1;
    const norvik_float3 from = car.Pos();
    int gearSeen = 0;
    for (int f = 0; f < Seconds(4.0f); ++f) {
        sim.Frame();
        gearSeen = std::min(gearSeen, car.gear);
    }
    std::cout << "reverse: gear " << car.gear << ", moved z " << car.Pos().z - from.z << " m, speed "
              << car.Speed() * 3.6f << " km/h\n";
    car.brake = 0;
    car.throttle = 1;
    for (int f = 0; f < Seconds(3.0f); ++f)
        sim.Frame();
    std::cout << "reverse: throttle again -> gear " << car.gear << ", speed " << car.Speed() * 3.6f
              << " km/h\n";
    car.throttle = 0;
}

// Drives into the wall that main adds for this test, then checks that the damaged car can still
// back away.
void Crash(Sim& sim, Car& car) {
    car.throttle = 1;
    for (int f = 0; f < Seconds(20.0f) && car.Speed() * 3.6f < 50; ++f)
        sim.Frame();
    car.throttle = 0;
    const float v0 = car.Speed() * 3.6f;
    // Coasts for 3 s, about 41 m at 50 km/h, which gives the car time to reach the wall and come
    // to rest from the impact.
    for (int f = 0; f < Seconds(3.0f); ++f)
        sim.Frame();
    std::cout << "crash: hit at " << v0 << " km/h, permanent dent " << car.sample.deformation
              << " m, centre z " << car.Pos().z << " m (wall face at 59.5), velocity z after "
              << car.velocity.z << " m/s, up_y " << car.sample.upY << ", finite " << car.sample.finite
              << "\n";
    // Two seconds of braking pass before `from` is taken, so movement left over from the impact is
    // not counted as reversing.
    car.brake = 1;
    for (int f = 0; f < Seconds(2.0f); ++f)
        sim.Frame();
    car.brake = 0;
    // Back away from the wall and drive on.
    const norvik_float3 from = car.Pos();
    for (int f = 0; f < Seconds(4.0f); ++f) {
        car.brake = 1;
        sim.Frame();
    }
    car.brake = 0;
    // The wall lies towards +z, so the difference is positive when the car has moved away from it.
    std::cout << "crash: reversed " << from.z - car.Pos().z << " m, gear " << car.gear << ", finite "
              << car.sample.finite << "\n";
}

} // namespace

int main(int argc, char** argv) {
    std::string assets = "assets", carId = "hatch", test = "all", telemetry;
    // Reads the options in pairs. A last flag without a value is ignored, and so is an unknown
    // flag along with the argument after it.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--assets") == 0)
            assets = argv[i + 1];
        else if (std::strcmp(argv[i], "--car") == 0)
            carId = argv[i + 1];
        else if (std::strcmp(argv[i], "--test") == 0)
            test = argv[i + 1];
        else if (std::strcmp(argv[i], "--telemetry") == 0)
            telemetry = argv[i + 1];
    }
    try {
        // Opened once, before the first test, so that the tests append to the same file.
        if (!telemetry.empty())
            gTelemetry.Open(telemetry);
        // Runs one test if --test selects it. Each test gets a new Sim and Car, so speed, damage
        // and tracker state do not carry over. If building or adding the car throws, the Sim's
        // destructor still stops the timer on the way to the handler below.
        const auto run = [&](const std::string& name, auto body, bool wall = false) {
            if (test != "all" && test != name)
                return;
            Sim sim;
            // Centre z 60 minus half depth 0.5 puts the near face at 59.5, the figure written out
            // in Crash's report; keep the two in step. The wall is 12 m wide and reaches from the
            // ground to 2 m.
            if (wall)
                sim.AddWall({0, 1.0f, 60.0f}, {6.0f, 1.0f, 0.5f});
            Car car(assets, carId, {0, 0.01f, 0});
            sim.Add(car);
            sim.Start();
            if (Settle(sim, car))
                body(sim, car);
        };
        run("accel", Accel);
        run("brake", Brake);
        // Both directions share one name, so --test circle runs the pair.
        run("circle", [](Sim& s, Car& c) { Circle(s, c, 1.0f); });
        run("circle", [](Sim& s, Car& c) { Circle(s, c, -1.0f); });
        run("reverse", Reverse);
        run("crash", Crash, true);
    } catch (const std::exception& e) {
        // Status 1 means an exception stopped the run. The tests print figures and do not judge
        // them, so a poor or non-finite result still ends with 0.
        std::cerr << "drivetest: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
