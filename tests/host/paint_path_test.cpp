// How the window paints: the choice over a table of machines, and the facts
// of a machine read from its device and sysfs folders (here made in a
// temporary folder).
#include "host/paint_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace pelko::host {
namespace {

using pelko::testing::run_as_unprivileged;
using pelko::testing::TempDir;
namespace fs = std::filesystem;

// The defaults describe a node this user can open and whose virgl answer is unknown, so a row
// spells out only what differs. An unset virgl is not the same fact as false, though the
// virtio_gpu rows below expect the CPU for both.
RenderNode node(std::string name, std::string driver, bool usable = true, std::optional<bool> virgl = std::nullopt) {
  return {std::move(name), std::move(driver), usable, virgl};
}

TEST(PaintPath, ChosenFromTheMachineUnlessForced) {
  using enum PaintPath;
  // Gives the rows a name for "nothing forced", which stays distinct from a forced text that is
  // neither gpu nor cpu.
  const std::optional<std::string> unset;
  struct Case {
    const char* machine;
    std::vector<RenderNode> nodes;
    std::optional<std::string> forced;
    PaintPath path;
    std::string reason;
  };
  // The rows fix an order of rules. A forced gpu or cpu wins whatever the nodes are, in any letter
  // case: "GPU" with no node at all still gives Gpu. Any other forced text leaves the choice to
  // the nodes and adds a note to the reason. Among the nodes a usable GPU wins even behind a
  // software node, and the reason then names that GPU alone. With no usable GPU the reason gives
  // each node's own obstacle in list order, joined by "; ", as with vkms and the closed i915.
  const Case cases[] = {
      {"no render node", {}, unset, Cpu, "paints on the CPU: no render node"},
      {"an Intel GPU", {node("renderD128", "i915")}, unset, Gpu, "paints on the GPU: renderD128 (i915)"},
      {"an AMD GPU this user cannot open",
       {node("renderD128", "amdgpu", false)},
       unset,
       Cpu,
       "paints on the CPU: renderD128 (amdgpu): this user cannot open it"},
      {"only a software node",
       {node("renderD128", "vgem")},
       unset,
       Cpu,
       "paints on the CPU: renderD128 (vgem): no GPU"},
      {"a virtual machine without 3D",
       {node("renderD128", "virtio_gpu", true, false)},
       unset,
       Cpu,
       "paints on the CPU: renderD128 (virtio_gpu): no 3D from the host"},
      {"a virtual machine whose features cannot be read",
       {node("renderD128", "virtio_gpu")},
       unset,
       Cpu,
       "paints on the CPU: renderD128 (virtio_gpu): no 3D from the host"},
      {"a virtual machine with 3D",
       {node("renderD128", "virtio_gpu", true, true)},
       unset,
       Gpu,
       "paints on the GPU: renderD128 (virtio_gpu)"},
      {"a node whose driver cannot be read",
       {node("renderD128", "")},
       unset,
       Cpu,
       "paints on the CPU: renderD128: its driver cannot be read"},
      {"a software node before a GPU",
       {node("renderD128", "vgem"), node("renderD129", "nouveau")},
       unset,
       Gpu,
       "paints on the GPU: renderD129 (nouveau)"},
      {"two nodes, neither a GPU",
       {node("renderD128", "vkms"), node("renderD129", "i915", false)},
       unset,
       Cpu,
       "paints on the CPU: renderD128 (vkms): no GPU; renderD129 (i915): this user cannot open it"},
      {"a GPU, forced to the CPU", {node("renderD128", "i915")}, "cpu", Cpu, "paints on the CPU: PELKO_PAINT=cpu"},
      {"no GPU, forced to the GPU", {}, "gpu", Gpu, "paints on the GPU: PELKO_PAINT=gpu"},
      {"forced in capitals", {}, "GPU", Gpu, "paints on the GPU: PELKO_PAINT=gpu"},
      {"forced to neither",
       {node("renderD128", "i915")},
       "yes",
       Gpu,
       "paints on the GPU: renderD128 (i915); PELKO_PAINT is neither gpu nor cpu and was ignored"},
      {"forced to neither, no GPU",
       {},
       "auto",
       Cpu,
       "paints on the CPU: no render node; PELKO_PAINT is neither gpu nor cpu and was ignored"},
  };
  for (const Case& c : cases) {
    const PaintDecision decision = choose_paint_path({c.nodes, c.forced});
    // The checks do not stop the loop, so one run shows each failing row, named by its machine.
    // The reason is compared whole, so a change of wording or punctuation fails here too.
    EXPECT_EQ(decision.path, c.path) << c.machine;
    EXPECT_EQ(decision.reason, c.reason) << c.machine;
  }
}

// A machine's folders as the kernel lays them out: a device node per render
// node, and in sysfs its DRM device, whose `device` leads to the hardware
// device with its `driver` link (and, for virtio, its `features`).
class FakeMachine {
 public:
  FakeMachine() : root_("pelko-paint") {
    // Must exist before add() runs, because opening an output stream creates a file but not its
    // parent folder.
    fs::create_directories(dev());
    fs::create_directories(sys());
  }
  fs::path dev() const { return root_.path() / "dev" / "dri"; }
  fs::path sys() const { return root_.path() / "sys" / "class" / "drm"; }

  // A render node and its device; `driver` empty: no driver link.
  void add(const std::string& name, const std::string& driver, const char* features = nullptr) {
    // An ordinary file of one byte stands in for the device node: its name and its permissions are
    // what these tests vary.
    std::ofstream(dev() / name).put('\0');
    const fs::path device = root_.path() / "sys" / "devices" / name;
    fs::create_directories(device);
    // The link dangles, since nothing here creates the bus/pci/drivers folder. The driver's name
    // can therefore come only from the link's own target, not from following it.
    if (!driver.empty()) fs::create_directory_symlink("../../bus/pci/drivers/" + driver, device / "driver");
    // A null `features` leaves the file out altogether, which the facts report as an unset virgl
    // and not as false.
    if (features != nullptr) std::ofstream(device / "features") << features << '\n';
    fs::create_directories(sys() / name);
    fs::create_directory_symlink(device, sys() / name / "device");
  }

  // The temporary folder is its maker's alone; the facts are read by another user.
  void open_to_everyone() const {
    // Adding the bits keeps the owner's own access. On a folder, read allows listing it and exec
    // allows reaching what is inside, so another user needs exec to get to dev/dri at all.
    fs::permissions(root_.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  }

  MachineFacts read(const char* forced = nullptr) const {
    return read_machine_facts({.dev_dri = dev(), .sys_class_drm = sys(), .forced = forced});
  }

 private:
  TempDir root_;
};

// The nodes are added out of order, 129 before 128 and 131 before 130, so the ascending list
// expected below cannot come from the order of creation.
TEST(PaintPath, FactsAreReadFromTheDeviceFolders) {
  FakeMachine machine;
  machine.add("renderD129", "amdgpu");
  // Both virtio nodes get a readable features file, so their virgl must be a definite false here
  // and true for renderD131.
  machine.add("renderD128", "virtio_gpu", "0000000000000000000000000000000010000000000000000000000000000000");
  machine.add("renderD131", "virtio_gpu", "1100000000000000000000000000000010000000000000000000000000000000");
  machine.add("renderD130", "");
  machine.add("card0", "amdgpu");  // a display node, not a render node

  const MachineFacts facts = machine.read("");
  EXPECT_FALSE(facts.forced) << "an empty PELKO_PAINT counts as unset";
  struct Expected {
    const char* name;
    const char* driver;
    std::optional<bool> virgl;
  };
  const std::vector<Expected> expected = {
      {"renderD128", "virtio_gpu", false},
      {"renderD129", "amdgpu", std::nullopt},
      {"renderD130", "", std::nullopt},
      {"renderD131", "virtio_gpu", true},
  };
  // Stops the test on a mismatch, because the loop indexes the facts by the expected count. Five
  // nodes were added and four are expected, so this also catches card0 being listed.
  ASSERT_EQ(facts.render_nodes.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const RenderNode& read = facts.render_nodes[k];
    EXPECT_EQ(read.name, expected[k].name);
    EXPECT_EQ(read.driver, expected[k].driver) << read.name;
    EXPECT_EQ(read.virgl, expected[k].virgl) << read.name;
    EXPECT_TRUE(read.usable) << read.name;
  }
  EXPECT_EQ(machine.read("cpu").forced, "cpu");
}

TEST(PaintPath, ANodeThisUserCannotOpenIsNotUsable) {
  FakeMachine machine;
  machine.add("renderD128", "i915");
  // Replaces the whole mode, leaving read and write to the owner alone. The test's own user would
  // still pass as owner, which is why the facts are read as someone else.
  fs::permissions(machine.dev() / "renderD128", fs::perms::owner_read | fs::perms::owner_write);
  machine.open_to_everyone();
  // The body hands back its findings as texts and they are checked after it returns; an empty list
  // means both conditions held.
  const auto failures = run_as_unprivileged([&] {
    std::vector<std::string> found;
    const MachineFacts facts = machine.read();
    // The count is checked first, so that the first node is looked at only when it exists.
    if (facts.render_nodes.size() != 1)
      found.push_back("the node was not listed");
    else if (facts.render_nodes[0].usable)
      found.push_back("a node only its owner may open counts as usable");
    return found;
  });
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST(PaintPath, AMachineWithoutDeviceFoldersHasNoRenderNode) {
  const MachineFacts facts = read_machine_facts({.dev_dri = "/nonexistent/dev/dri", .sys_class_drm = "/nonexistent"});
  EXPECT_TRUE(facts.render_nodes.empty());
  // Feeds the facts straight into the choice: missing folders must end as an empty list and the
  // CPU, not as an error.
  EXPECT_EQ(choose_paint_path(facts).path, PaintPath::Cpu);
}

}  // namespace
}  // namespace pelko::host
